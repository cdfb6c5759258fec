// The formula scanner: cuts formula text into tokens, following the locale's separators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/error_slot.h"

namespace kavel {

enum class TokenKind : std::uint8_t {
  End,
  Number,
  DateTime,
  Logical,
  ErrorLiteral,
  ListSeparator,
  Operator,
  FunctionName,
  Variable,
  UnmatchedName,
  Text,
  Keyword,
};

// In the order the operator characters are tried: "+-*/()&=!^%><", then the pairs.
enum class Operator : std::uint8_t {
  Plus,
  Minus,
  Times,
  Divide,
  OpenParen,
  CloseParen,
  Ampersand,
  Equal,
  Exclamation,
  Caret,
  Percent,
  Greater,
  Less,
  GreaterEqual,
  LessEqual,
  NotEqual,
};

// One of the operator characters "+-*/()&=!^%><".
bool IsOperatorCharacter(char16_t c);

// Words recognised only so that they are refused.
enum class Keyword : std::uint8_t { If, Then, Else, End, While, Do, Elsif, For, To, Step };

// Reads one token at a time. Errors go to the ErrorSlot with the offending token's start,
// counted in characters from the first character of the text; the token then reads as End.
class FormulaScanner {
 public:
  // Starts at `start` (the compiler passes 1 to step over a leading "=").
  void Begin(std::u16string_view text, std::size_t start = 0);
  // Reads the next token; returns the pending error's code (0 when none).
  std::int32_t Next();

  TokenKind Kind() const { return kind_; }
  bool Is(Operator op) const { return kind_ == TokenKind::Operator && operator_ == op; }
  Operator OperatorToken() const { return operator_; }
  Keyword KeywordToken() const { return keyword_; }
  // The value of a Number or the serial of a DateTime.
  double Number() const { return number_; }
  bool Truth() const { return truth_; }
  std::int32_t ErrorCode() const { return errorCode_; }
  const std::u16string& Text() const { return text_; }
  // Catalogue index of a FunctionName, list index of a Variable.
  std::uint16_t Index() const { return index_; }

  int TokenStart() const { return static_cast<int>(tokenStart_); }
  // Where the scanner stands: after Next(), the end of the token it read.
  int Position() const { return static_cast<int>(position_); }

 private:
  char16_t At(std::size_t i) const { return i < source_.size() ? source_[i] : u'\0'; }
  char16_t Current() const { return At(position_); }
  void ReadToken();
  void Fail(Message message, std::size_t at);
  void ReadErrorLiteral();
  void ReadOperator();
  void ReadName();
  void ResolveName(std::u16string_view name);
  bool ResolveVariable(std::u16string_view name);
  void ReadNumberOrDateTime();
  void ReadTextLiteral();
  std::u16string_view NameCharactersFrom(std::size_t at) const;

  std::u16string_view source_;
  std::size_t position_ = 0;
  std::size_t tokenStart_ = 0;
  TokenKind kind_ = TokenKind::Operator;  // anything but End: the first read is always allowed
  Operator operator_ = Operator::Plus;
  Keyword keyword_ = Keyword::If;
  double number_ = 0;
  bool truth_ = false;
  std::int32_t errorCode_ = 0;
  std::uint16_t index_ = 0;
  std::u16string text_;
};

}  // namespace kavel
