// The formula scanner: tokens, name resolution, numbers, date/time literals and text literals.
#include "formula/scanner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/datetime.h"
#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/locale.h"
#include "functions/catalogue.h"

namespace kavel {

namespace {

constexpr std::u16string_view kOperatorCharacters = u"+-*/()&=!^%><";

constexpr std::array<std::u16string_view, 10> kKeywords = {
    u"if", u"then", u"else", u"end", u"while", u"do", u"elsif", u"for", u"to", u"step"};

// Digit runs of date/time literals stop growing here: far out of every field's range, so an
// overlong run fails validation instead of wrapping into a valid value.
constexpr int kDigitRunCeiling = 99999;

// Exponents stop growing here: beyond it every mantissa overflows or underflows.
constexpr int kExponentCeiling = 999999;

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsNameCharacter(char16_t c) {
  return c == u'_' || IsLetter(c) || IsDigit(c);
}
bool StartsName(char16_t c) {
  return c == u'_' || c == u'\'' || c == u'[' || IsLetter(c);
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return CompareIgnoringCase(a, b) == 0;
}

struct DateFields {
  int year = 1899;
  int month = 12;
  int day = 30;
};

// Assigns the three numbers of a date by the locale's date order.
DateFields FullDate(int first, int second, int third, int order) {
  switch (order) {
    case 0:
      return {third, first, second};
    case 1:
      return {third, second, first};
    case 2:
      return {first, second, third};
    default:
      return {};
  }
}

// A date without its year falls in the current year of the local clock.
DateFields DateInCurrentYear(int first, int second, int order) {
  const int year = LocalNow().year;
  switch (order) {
    case 0:
    case 2:
      return {year, first, second};
    case 1:
      return {year, second, first};
    default:
      return {year, 12, 30};
  }
}

// When from_chars reports a value out of range, tells overflow from underflow by the decimal
// exponent of the first significant digit.
bool Overflows(std::string_view mantissa, int exponent) {
  const std::size_t point = mantissa.find('.');
  const std::size_t integerDigits = point == std::string_view::npos ? mantissa.size() : point;
  const std::size_t firstSignificant = mantissa.find_first_of("123456789");
  if (firstSignificant == std::string_view::npos) return false;  // zero
  const long long magnitude =
      firstSignificant < integerDigits
          ? static_cast<long long>(integerDigits - firstSignificant) - 1
          : static_cast<long long>(integerDigits) - static_cast<long long>(firstSignificant);
  return magnitude + exponent >= 0;
}

}  // namespace

// libc++ has no std::from_chars for doubles; wasi-libc's strtod rounds correctly as well, and the
// C locale's point is the only one the WebAssembly build knows. Out of range as from_chars says:
// an infinite result, or zero from digits that are not all zero.
std::errc ReadDecimalNumber(const std::string& text, double& value) {
#if defined(__wasi__)
  const double read = std::strtod(text.c_str(), nullptr);
  const bool nonZeroDigits = text.find_first_of("123456789") < text.find_first_of("eE");
  if (std::isinf(read) || (read == 0 && nonZeroDigits)) return std::errc::result_out_of_range;
  value = read;
  return {};
#else
  return std::from_chars(text.data(), text.data() + text.size(), value).ec;
#endif
}

void FormulaScanner::Begin(std::u16string_view text, std::size_t start) {
  source_ = text;
  position_ = start;
  tokenStart_ = start;
  kind_ = TokenKind::Operator;
}

std::int32_t FormulaScanner::Next() {
  if (kind_ == TokenKind::End)
    Fail(Message::UnexpectedEnd, position_);
  else
    ReadToken();
  return TheErrorSlot().code;
}

void FormulaScanner::ReadToken() {
  position_ = SkipSpacesFrom(position_);
  tokenStart_ = position_;
  const char16_t c = Current();
  const LocaleInfo& locale = TheLocaleInfo();
  if (c == u'!' && At(position_ + 1) == u'!') {
    ReadErrorLiteral();
  } else if (c != u'\0' && kOperatorCharacters.find(c) != std::u16string_view::npos) {
    ReadOperator();
  } else if (StartsName(c)) {
    ReadName();
  } else if (IsAsciiDigit(c) || c == locale.decimalSeparator) {
    ReadNumberOrDateTime();
  } else if (c == u'"') {
    ReadTextLiteral();
  } else if (c == locale.listSeparator) {
    kind_ = TokenKind::ListSeparator;
    ++position_;
  } else if (c == u'\0') {
    kind_ = TokenKind::End;
  } else {
    Fail(Message::UnexpectedCharacter, tokenStart_);
  }
}

void FormulaScanner::Fail(Message message, std::size_t at) {
  SetErrorAt(message, static_cast<std::int32_t>(at));
  kind_ = TokenKind::End;
}

// !!NA and !!Ref, any letter case; every other word after the two marks is refused.
void FormulaScanner::ReadErrorLiteral() {
  const std::u16string_view word = NameCharactersFrom(position_ + 2);
  if (EqualIgnoringCase(word, u"NA")) {
    errorCode_ = ErrNA;
  } else if (EqualIgnoringCase(word, u"Ref")) {
    errorCode_ = ErrRef;
  } else {
    Fail(Message::UnexpectedCharacter, tokenStart_);
    return;
  }
  kind_ = TokenKind::ErrorLiteral;
  position_ += 2 + word.size();
}

void FormulaScanner::ReadOperator() {
  const char16_t c = Current();
  const char16_t following = At(position_ + 1);
  kind_ = TokenKind::Operator;
  operator_ = static_cast<Operator>(kOperatorCharacters.find(c));
  ++position_;
  if (c == u'>' && following == u'=') {
    operator_ = Operator::GreaterEqual;
  } else if (c == u'<' && following == u'=') {
    operator_ = Operator::LessEqual;
  } else if (c == u'<' && following == u'>') {
    operator_ = Operator::NotEqual;
  } else {
    return;
  }
  ++position_;
}

// An apostrophe or bracket starts an empty name, which matches nothing (not even a variable
// with an empty name); the scanner still moves past that character.
void FormulaScanner::ReadName() {
  const std::u16string_view name = NameCharactersFrom(tokenStart_);
  if (name.empty()) {
    kind_ = TokenKind::UnmatchedName;
    ++position_;
    return;
  }
  position_ += name.size();
  ResolveName(name);
}

// true and false, then the catalogue, the refused keywords and the calculator's variables.
void FormulaScanner::ResolveName(std::u16string_view name) {
  if (EqualIgnoringCase(name, u"true") || EqualIgnoringCase(name, u"false")) {
    kind_ = TokenKind::Logical;
    truth_ = EqualIgnoringCase(name, u"true");
    return;
  }
  if (const std::optional<FunctionNumber> function = FindFunction(name)) {
    kind_ = TokenKind::FunctionName;
    index_ = *function;
    return;
  }
  for (std::size_t k = 0; k < kKeywords.size(); ++k) {
    if (EqualIgnoringCase(name, kKeywords[k])) {
      kind_ = TokenKind::Keyword;
      keyword_ = static_cast<Keyword>(k);
      return;
    }
  }
  // Compiled code names a variable with 16 bits: entries past that cannot be reached.
  const std::int32_t variable = CurrentVariables().entries.Find(name);
  if (variable >= 0 && variable < 0x10000) {
    kind_ = TokenKind::Variable;
    index_ = static_cast<std::uint16_t>(variable);
    return;
  }
  kind_ = TokenKind::UnmatchedName;
}

void FormulaScanner::ReadNumberOrDateTime() {
  if (!ReadDateTime()) ReadNumber();
}

namespace {

// Reads a run of decimal digits at `at` (0 when there is none) and moves past it.
int ReadDigitRun(std::u16string_view source, std::size_t& at) {
  int value = 0;
  while (at < source.size() && IsAsciiDigit(source[at])) {
    value = std::min(value * 10 + (source[at] - u'0'), kDigitRunCeiling);
    ++at;
  }
  return value;
}

}  // namespace

int ExpandYear(int year) {
  if (year >= 100) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

// Returns false when the text at the token start is no date/time literal, so that a number is
// read instead: 10/4 is a division, 10/4/6 a date. A literal whose fields are out of range is
// error 32 and counts as read.
bool FormulaScanner::ReadDateTime() {
  const LocaleInfo& locale = TheLocaleInfo();
  std::size_t at = tokenStart_;
  const int first = ReadDigitRun(source_, at);
  DateFields date;
  std::optional<int> hour;
  if (At(at) == locale.timeSeparator) {
    hour = first;
  } else {
    if (At(at) != locale.dateSeparator || !IsAsciiDigit(At(at + 1))) return false;
    ++at;
    const int second = ReadDigitRun(source_, at);
    if (At(at) != locale.dateSeparator) return false;
    ++at;
    if (IsAsciiDigit(At(at))) {
      const int third = ReadDigitRun(source_, at);
      date = FullDate(first, second, third, locale.dateOrder);
    } else {
      date = DateInCurrentYear(first, second, locale.dateOrder);
    }
    at = SkipSpacesFrom(at);
    std::size_t hourEnd = at;
    const int hourDigits = ReadDigitRun(source_, hourEnd);
    if (hourEnd > at && At(hourEnd) == locale.timeSeparator) {
      hour = hourDigits;
      at = hourEnd;
    }
  }
  int minute = 0;
  int second = 0;
  if (hour && !ReadTime(at, *hour, minute, second)) {
    Fail(Message::InvalidDateTime, tokenStart_);
    return true;
  }
  const std::optional<double> serial = CalendarToSerial(ExpandYear(date.year), date.month, date.day,
                                                        hour.value_or(0), minute, second, 0, true);
  if (!serial) {
    Fail(Message::InvalidDateTime, tokenStart_);
    return true;
  }
  kind_ = TokenKind::DateTime;
  number_ = *serial;
  position_ = at;
  return true;
}

// Reads from the time separator after the hour: minutes, optional seconds and an optional
// AM/PM word. Returns false when a separator is not followed by a digit.
bool FormulaScanner::ReadTime(std::size_t& at, int& hour, int& minute, int& second) const {
  const char16_t separator = TheLocaleInfo().timeSeparator;
  ++at;
  if (!IsAsciiDigit(At(at))) return false;
  minute = ReadDigitRun(source_, at);
  if (At(at) == separator) {
    ++at;
    if (!IsAsciiDigit(At(at))) return false;
    second = ReadDigitRun(source_, at);
  }
  const std::size_t wordStart = SkipSpacesFrom(at);
  std::size_t wordEnd = wordStart;
  while (IsAsciiLetter(At(wordEnd)) || At(wordEnd) == u'.') ++wordEnd;
  const std::u16string_view word = source_.substr(wordStart, wordEnd - wordStart);
  if (word.empty()) return true;
  if (EqualIgnoringCase(word, TheLocaleInfo().amDesignator)) {
    if (hour == 12) hour = 0;
  } else if (EqualIgnoringCase(word, TheLocaleInfo().pmDesignator)) {
    if (hour != 12) hour += 12;
  } else {
    return true;  // not part of the literal
  }
  at = wordEnd;
  return true;
}

// Digits, the locale's decimal separator and digits, an optional exponent. The C point is not
// part of a number where the locale's separator differs: with a comma, 1.5 reads as 1 and then
// an unexpected character.
void FormulaScanner::ReadNumber() {
  std::string mantissa;
  std::size_t at = tokenStart_;
  const auto copyDigits = [&] {
    while (IsAsciiDigit(At(at))) mantissa += static_cast<char>(At(at++));
  };
  copyDigits();
  if (At(at) == TheLocaleInfo().decimalSeparator) {
    mantissa += '.';
    ++at;
    copyDigits();
  }
  if (mantissa.find_first_of("0123456789") == std::string::npos) {
    Fail(Message::UnexpectedCharacter, tokenStart_);  // a lone decimal separator starts no token
    return;
  }
  int exponent = 0;
  std::size_t exponentAt = at + 1;
  const bool negativeExponent = At(exponentAt) == u'-';
  if (At(exponentAt) == u'+' || negativeExponent) ++exponentAt;
  if ((At(at) == u'e' || At(at) == u'E') && IsAsciiDigit(At(exponentAt))) {
    at = exponentAt;
    while (IsAsciiDigit(At(at)))
      exponent = std::min(exponent * 10 + (At(at++) - u'0'), kExponentCeiling);
    if (negativeExponent) exponent = -exponent;
  }
  const std::string text = mantissa + 'e' + std::to_string(exponent);
  double value = 0;
  const std::errc status = ReadDecimalNumber(text, value);
  if (status == std::errc::result_out_of_range) {
    if (Overflows(mantissa, exponent)) {
      Fail(Message::NumberOutOfBounds, tokenStart_);
      return;
    }
    value = 0;
  }
  kind_ = TokenKind::Number;
  number_ = value;
  position_ = at;
}

// A doubled quote inside stands for one quote. Any length is kept.
void FormulaScanner::ReadTextLiteral() {
  text_.clear();
  std::size_t at = position_ + 1;
  while (true) {
    const char16_t c = At(at);
    if (c == u'\0') {
      Fail(Message::UnterminatedString, tokenStart_);
      return;
    }
    if (c == u'"') {
      if (At(at + 1) != u'"') break;
      ++at;
    }
    text_ += c;
    ++at;
  }
  kind_ = TokenKind::Text;
  position_ = at + 1;
}

std::u16string_view FormulaScanner::NameCharactersFrom(std::size_t at) const {
  at = std::min(at, source_.size());
  std::size_t end = at;
  while (end < source_.size() && IsNameCharacter(source_[end])) ++end;
  return source_.substr(at, end - at);
}

std::size_t FormulaScanner::SkipSpacesFrom(std::size_t at) const {
  while (At(at) != u'\0' && IsSpace(At(at))) ++at;
  return at;
}

}  // namespace kavel
