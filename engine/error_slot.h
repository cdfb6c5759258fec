// The application's single pending error: its code and position in the text being compiled. The
// first error wins until the error is reported or cleared.
#pragma once

#include <cstdint>
#include <string>

namespace kavel {

// The messages of the string table the ErrorSlot carries: string 2000 + the value. They are not
// the error codes that values carry (ErrorCode), even where the numbers agree.
enum class Message : std::int32_t {
  UnexpectedEnd = 1,
  UnexpectedCharacter = 2,
  NumberOutOfBounds = 3,
  UnexpectedToken = 4,
  FileCreationError = 10,
  FileOpenError = 11,
  FileReadError = 13,
  FileWriteError = 14,
  OutOfMemory = 15,
  TextTooLong = 16,
  FewArguments = 17,
  TooManyArguments = 18,
  OpenParenMissing = 19,
  CloseParenMissing = 20,
  FormulaTooComplex = 22,
  UnterminatedString = 24,
  RedundantCloseParen = 28,
  UnknownName = 29,
  InvalidDateTime = 32,
  DiskFull = 48,
  CircularReference = 57,
  NumberExpected = 58,
  DateTimeExpected = 59,
  CannotEditStandard = 60,
  InputRuleBroken = 61,
  NoLongerExists = 62,  // a formula read a variable whose field was deleted; the text names it
};

struct ErrorSlot {
  std::int32_t code = 0;      // a Message; 0: none
  std::int32_t position = 0;  // character position of the error, 0 when none
  // The message's own words when they are made as it is raised (a field's rule names its field
  // and bound); empty when the string table's text is the message.
  std::u16string text;
};

ErrorSlot& TheErrorSlot();

// Both record only while no error is pending: the first error wins.
void SetError(Message message);
void SetErrorAt(Message message, std::int32_t position);
void SetErrorText(Message message, std::u16string text);
bool ErrorPending();
void ClearError();

}  // namespace kavel
