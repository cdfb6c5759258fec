// Values to text and text to values. Numbers are printed with the locale-independent C++
// conversions, so the C point is always '.', whatever the process's C locale says.
#include "engine/conversion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/datetime.h"
#include "engine/double_text.h"
#include "engine/error_slot.h"
#include "engine/literals.h"
#include "engine/locale.h"
#include "engine/pools.h"

namespace kavel {

namespace {

bool UsesExponentNotation(double x) {
  return x > 1e10 || x < -1e10 || (x > 0 && x < 0.0001) || (x < 0 && x > -0.0001);
}

// Decimals that keep 14 significant digits at this magnitude.
int FixedDecimals(double magnitude) {
  constexpr double kBounds[] = {0.001, 0.01, 0.1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  int decimals = 17;
  for (double bound : kBounds) {
    if (magnitude < bound) return decimals;
    --decimals;
  }
  return decimals;
}

// Cuts the zeros after the last non-zero decimal, and the point when only zeros followed it.
std::string_view TrimDecimals(std::string_view digits) {
  if (digits.find('.') == std::string_view::npos) return digits;
  digits = digits.substr(0, digits.find_last_not_of('0') + 1);
  return digits.back() == '.' ? digits.substr(0, digits.size() - 1) : digits;
}

std::string ExponentText(double x) {
  const DoubleText printed = ScientificText(x, 14);
  const std::string_view text = printed.View();
  const std::size_t e = text.find('e');
  std::string_view exponent = text.substr(e + 1);
  const bool negative = exponent.front() == '-';
  exponent.remove_prefix(exponent.find_first_not_of("+-"));
  exponent.remove_prefix(std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return std::string(TrimDecimals(text.substr(0, e))) + (negative ? "e-" : "e") +
         std::string(exponent);
}


std::u16string WithLocalePoint(std::string_view digits) {
  const char16_t point = TheLocaleInfo().decimalSeparator;
  std::u16string shown(digits.size(), u'\0');
  std::ranges::transform(digits, shown.begin(),
                         [point](char c) { return c == '.' ? point : static_cast<char16_t>(c); });
  return shown;
}

// A value written alone: an optional sign, a number, logical or date/time (a sign only before a
// number), an optional % after a number, and nothing else. Spaces may stand between them.
std::optional<ValueCell> ReadLoneValue(std::u16string_view text) {
  const auto at = [text](std::size_t i) { return i < text.size() ? text[i] : u'\0'; };
  std::size_t position = SkipSpaces(text, 0);
  const bool signed_ = at(position) == u'+' || at(position) == u'-';
  const bool negative = at(position) == u'-';
  if (signed_) position = SkipSpaces(text, position + 1);
  const char16_t first = at(position);
  ValueCell value;
  if ((first >= u'0' && first <= u'9') || first == TheLocaleInfo().decimalSeparator) {
    const NumberLiteral literal = ReadNumberLiteral(text, position);
    if (literal.error) return std::nullopt;
    value = literal.kind == NumberLiteral::Kind::DateTime
                ? DateTimeCell(literal.value)
                : NumberCell(negative ? -literal.value : literal.value);
    position = literal.end;
  } else if (first == u'_' || IsLetter(first)) {
    std::size_t end = position;
    while (end < text.size() && IsNameCharacter(text[end])) ++end;
    const std::optional<bool> truth = LogicalWord(text.substr(position, end - position));
    if (!truth) return std::nullopt;
    value = LogicalCell(*truth ? 1 : 0);
    position = end;
  } else {
    return std::nullopt;
  }
  if (signed_ && value.type != ValueType::Number) return std::nullopt;
  position = SkipSpaces(text, position);
  if (value.type == ValueType::Number && at(position) == u'%') {
    position = SkipSpaces(text, position + 1);
  }
  if (at(position) != u'\0') return std::nullopt;
  return value;
}

// A typed text longer than a text value can be is refused, not cut: a file could not hold it.
ParsedValue PlainText(std::u16string_view text, ParseMode mode) {
  ParsedValue parsed;
  if (mode != ParseMode::Input) return parsed;
  if (text.size() > kMaxTextUnits) {
    SetError(Message::TextTooLong);
    parsed.ok = false;
    return parsed;
  }
  MakeText(parsed.cell, text);
  return parsed;
}

}  // namespace

ParsedValue ParseLiteral(std::u16string_view text, ParseMode mode) {
  if (text.empty()) return {};
  if (text.front() == u'\'') return PlainText(text.substr(1), mode);
  if (auto value = ReadLoneValue(text)) return {*value};
  return PlainText(text, mode);
}

std::u16string FormatNumber(double x) {
  if (x == 0) x = 0;  // no "-0"
  if (UsesExponentNotation(x)) return WithLocalePoint(ExponentText(x));
  // In the caller's frame: every value shown goes through here, and most fit no string's inline
  // room.
  const DoubleText fixed = FixedText(x, FixedDecimals(std::fabs(x)));
  return WithLocalePoint(TrimDecimals(fixed.View()));
}

std::u16string CellText(const ValueCell& cell) {
  switch (cell.type) {
    case ValueType::Logical: return cell.Int32() != 0 ? u"true" : u"false";
    case ValueType::Error: return ErrorDisplayText(cell.Int32());
    case ValueType::Text: return std::u16string(TextOf(cell));
    case ValueType::Number: return FormatNumber(cell.Double());
    case ValueType::DateTime: return FormatDateTime(cell.Double());
    default: return {};
  }
}

namespace {

bool IsSpaceGrouping(char16_t c) {
  return c == u' ' || c == u'\u00A0' || c == u'\u202F';
}

// Spaces of any width are one kind of group separator; the locale's own is another.
int GroupSeparatorKind(char16_t c) {
  if (IsSpaceGrouping(c)) return 1;
  return c == TheLocaleInfo().thousandsSeparator ? 2 : 0;
}

std::size_t DigitsAt(std::u16string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
  return end - at;
}

}  // namespace

std::optional<double> ReadGroupedNumber(std::u16string_view text) {
  while (!text.empty() && IsSpaceGrouping(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpaceGrouping(text.back())) text.remove_suffix(1);
  // The number without its separators, read as if typed so.
  std::u16string plain;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) plain += text[at++];
  const std::size_t first = DigitsAt(text, at);
  if (first < 1 || first > 3) return std::nullopt;
  plain += text.substr(at, first);
  at += first;
  int separator = 0;
  while (at < text.size() && GroupSeparatorKind(text[at]) != 0 &&
         (separator == 0 || GroupSeparatorKind(text[at]) == separator)) {
    if (DigitsAt(text, at + 1) != 3) return std::nullopt;
    separator = GroupSeparatorKind(text[at]);
    plain += text.substr(at + 1, 3);
    at += 4;
  }
  if (separator == 0) return std::nullopt;
  plain += text.substr(at);
  const ParsedValue parsed = ParseLiteral(plain, ParseMode::Conversion);
  if (parsed.cell.type != ValueType::Number) return std::nullopt;
  return parsed.cell.Double();
}

}  // namespace kavel
