// Number and date/time literals, the logical words and the name characters.
#include "engine/literals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/datetime.h"
#include "engine/locale.h"

namespace kavel {

namespace {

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

// One literal read from its start; past the text's end every character reads as zero.
class LiteralReader {
 public:
  LiteralReader(std::u16string_view text, std::size_t start) : text_(text), start_(start) {}

  NumberLiteral Read() {
    if (!ReadDateTime()) ReadNumber();
    return literal_;
  }

 private:
  char16_t At(std::size_t i) const { return i < text_.size() ? text_[i] : u'\0'; }
  void Fail(Message message) { literal_.error = message; }
  bool ReadDateTime();
  bool ReadTime(std::size_t& at, int& hour, int& minute, int& second) const;
  void ReadNumber();

  // Reads a run of decimal digits at `at` (0 when there is none) and moves past it.
  int ReadDigitRun(std::size_t& at) const {
    int value = 0;
    while (IsAsciiDigit(At(at))) {
      value = std::min(value * 10 + (At(at) - u'0'), kDigitRunCeiling);
      ++at;
    }
    return value;
  }

  std::u16string_view text_;
  std::size_t start_;
  NumberLiteral literal_;
};

// Returns false when the text at the start is no date/time literal, so that a number is read
// instead. A literal whose fields are out of range is error 32 and counts as read.
bool LiteralReader::ReadDateTime() {
  const LocaleInfo& locale = TheLocaleInfo();
  std::size_t at = start_;
  const int first = ReadDigitRun(at);
  DateFields date;
  std::optional<int> hour;
  if (At(at) == locale.timeSeparator) {
    hour = first;
  } else {
    if (At(at) != locale.dateSeparator || !IsAsciiDigit(At(at + 1))) return false;
    ++at;
    const int second = ReadDigitRun(at);
    if (At(at) != locale.dateSeparator) return false;
    ++at;
    if (IsAsciiDigit(At(at))) {
      const int third = ReadDigitRun(at);
      date = FullDate(first, second, third, locale.dateOrder);
    } else {
      date = DateInCurrentYear(first, second, locale.dateOrder);
    }
    at = SkipSpaces(text_, at);
    std::size_t hourEnd = at;
    const int hourDigits = ReadDigitRun(hourEnd);
    if (hourEnd > at && At(hourEnd) == locale.timeSeparator) {
      hour = hourDigits;
      at = hourEnd;
    }
  }
  int minute = 0;
  int second = 0;
  if (hour && !ReadTime(at, *hour, minute, second)) {
    literal_.end = at;
    Fail(Message::InvalidDateTime);
    return true;
  }
  const std::optional<double> serial = CalendarToSerial(ExpandYear(date.year), date.month, date.day,
                                                        hour.value_or(0), minute, second, 0, true);
  literal_.end = at;
  if (!serial) {
    Fail(Message::InvalidDateTime);
    return true;
  }
  literal_.kind = NumberLiteral::Kind::DateTime;
  literal_.value = *serial;
  return true;
}

// Reads from the time separator after the hour: minutes, optional seconds and an optional
// AM/PM word. Returns false when a separator is not followed by a digit.
bool LiteralReader::ReadTime(std::size_t& at, int& hour, int& minute, int& second) const {
  const char16_t separator = TheLocaleInfo().timeSeparator;
  ++at;
  if (!IsAsciiDigit(At(at))) return false;
  minute = ReadDigitRun(at);
  if (At(at) == separator) {
    ++at;
    if (!IsAsciiDigit(At(at))) return false;
    second = ReadDigitRun(at);
  }
  const std::size_t wordStart = SkipSpaces(text_, at);
  std::size_t wordEnd = wordStart;
  while (IsAsciiLetter(At(wordEnd)) || At(wordEnd) == u'.') ++wordEnd;
  const std::u16string_view word = text_.substr(wordStart, wordEnd - wordStart);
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
void LiteralReader::ReadNumber() {
  std::string mantissa;
  std::size_t at = start_;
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
    Fail(Message::UnexpectedCharacter);  // a lone decimal separator starts no token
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
      Fail(Message::NumberOutOfBounds);
      return;
    }
    value = 0;
  }
  literal_.kind = NumberLiteral::Kind::Number;
  literal_.value = value;
  literal_.end = at;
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

int ExpandYear(int year) {
  if (year >= 100) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

NumberLiteral ReadNumberLiteral(std::u16string_view text, std::size_t start) {
  return LiteralReader(text, start).Read();
}

std::optional<bool> LogicalWord(std::u16string_view name) {
  if (EqualIgnoringCase(name, u"true")) return true;
  if (EqualIgnoringCase(name, u"false")) return false;
  return std::nullopt;
}

bool IsNameCharacter(char16_t c) {
  return c == u'_' || IsLetter(c) || IsDigit(c);
}

std::size_t SkipSpaces(std::u16string_view text, std::size_t at) {
  while (at < text.size() && text[at] != u'\0' && IsSpace(text[at])) ++at;
  return at;
}

}  // namespace kavel
