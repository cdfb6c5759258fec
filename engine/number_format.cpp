// Applying compiled number formats to values, and reading what a Number input with a format is
// typed; the compiler is in number_format_code.cpp.
#include "engine/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <variant>

#include "engine/conversion.h"
#include "engine/datetime.h"
#include "engine/locale.h"
#include "engine/number_format_code.h"
#include "engine/pools.h"
#include "engine/shown_digits.h"

namespace kavel {

namespace {

// Serials count days, so this factor turns them into seconds and back.
constexpr double kSecondsPerDay = 86400;

// One section serves all numbers; with two, zero shares the first with the positives; a third is
// for zero alone. The choice uses the value before rounding, so -0.001 takes the second section
// even if its digits round to zero. Null means there are no number sections, and the caller falls
// back to the plain display.
const FormatSection* SectionFor(const CompiledFormat& format, double x) {
  const auto& sections = format.numberSections;
  if (sections.empty()) return nullptr;
  if (sections.size() == 1 || x > 0) return &sections[0];
  if (x < 0) return &sections[1];
  return sections.size() == 3 ? &sections[2] : &sections[0];
}

// C++ division truncates toward zero, which would give negative powers too high an exponent: -2 /
// 3 is 0, but the floor is -1.
int FloorDivision(int a, int b) {
  const int quotient = a / b;
  return a % b != 0 && (a < 0) != (b < 0) ? quotient - 1 : quotient;
}

// The exponent that leaves the mantissa as many integer digits as the format has placeholders
// before the point, or a multiple of that many (##0.0E+0 shows 12345 as 12.3E+3).
int ExponentFor(const ShownDigits& number, int integerDigits) {
  if (number.IsZero()) return 0;
  // The power of ten of the first digit. With three integer placeholders, 12345 has first power 4
  // and exponent 3, while 0.05 has first power -2 and exponent -3, so it shows as 50E-3.
  const int firstPower = number.pointAt - 1;
  // With no placeholder before the point, the mantissa starts right after it: 12345 becomes .12345
  // with exponent 5.
  if (integerDigits == 0) return firstPower + 1;
  return FloorDivision(firstPower, integerDigits) * integerDigits;
}

// Writes one number section: the caller has picked the section and the sign to show.
class NumberWriter {
 public:
  // Keeps references to the section and the output, so both must outlive the writer. Text is
  // appended, and what the output already holds stays.
  NumberWriter(const FormatSection& section, std::u16string& out)
      : section_(section), out_(out), locale_(TheLocaleInfo()) {}

  // Takes the absolute value, with the sign apart. The digits, and for scientific sections the
  // exponent, must be ready before the first piece is written, because the pieces only read them.
  void Write(double magnitude, bool negative, bool dateTime) {
    const bool placeholders = section_.integerDigits + section_.decimals > 0;
    if (placeholders) {
      // The scale moves the decimal point of the digits instead of multiplying the double, so a
      // percent format adds no binary rounding error.
      const ShownDigits shown = ScaledByPowerOfTen(DigitsAsShown(magnitude), section_.scale);
      digits_ = section_.scientific
                    ? Mantissa(shown)
                    : RoundedAt(shown, section_.decimals, Rounding::HalfAwayFromZero);
    }
    // A number that rounds to zero loses its minus: -0.001 with two decimals shows 0.00. Sections
    // without placeholders have no digits to check and keep it. The sign goes before the pieces,
    // and so before a literal prefix.
    if (negative && !(placeholders && digits_.IsZero())) out_ += u'-';
    for (const FormatPiece& piece : section_.pieces) WritePiece(piece, magnitude, dateTime);
  }

 private:
  ShownDigits Mantissa(ShownDigits value) {
    // A rounding that carries into the next power of ten (9.99 to 10.0) moves the exponent once.
    for (int attempt = 0;; ++attempt) {
      // For 9.99 with one digit on each side of the point, the first pass has exponent 0 and
      // rounds to 10.0, which calls for exponent 1. The second pass starts from 10.0 and gives 1.0
      // with exponent 1. A carry leaves a bare power of ten, so the second rounding cannot carry
      // again.
      exponent_ = ExponentFor(value, section_.integerDigits);
      const ShownDigits mantissa = RoundedAt(ScaledByPowerOfTen(value, -exponent_),
                                             section_.decimals, Rounding::HalfAwayFromZero);
      const ShownDigits back = ScaledByPowerOfTen(mantissa, exponent_);
      if (attempt == 1 || ExponentFor(back, section_.integerDigits) == exponent_) return mantissa;
      value = back;
    }
  }

  void WritePiece(const FormatPiece& piece, double magnitude, bool dateTime) {
    switch (piece.kind) {
      case PieceKind::Literal: out_ += piece.literal; break;
      case PieceKind::IntegerDigit: WriteIntegerDigit(piece); break;
      case PieceKind::FractionDigit: WriteFractionDigit(piece); break;
      case PieceKind::DecimalPoint:
        // Without placeholders before the point the integer digits stand right before it.
        if (section_.integerDigits == 0) WriteDigits(digits_.IntegerDigitCount() - 1, 0);
        out_ += locale_.decimalSeparator;
        break;
      case PieceKind::Exponent: WriteExponent(piece.placeholder); break;
      case PieceKind::General: WriteGeneral(magnitude, dateTime); break;
      default: break;  // a number section has no text or date pieces
    }
  }

  void WriteDigit(char digit, int power) {
    out_ += static_cast<char16_t>(digit);
    // The separator follows the digits at powers 3, 6 and so on: 1234567 gets one after the 1 and
    // one after the 4. Power 0 is excluded because it is also divisible by 3.
    if (section_.grouped && power > 0 && power % 3 == 0) out_ += locale_.thousandsSeparator;
  }

  // The digits from 10^high down to 10^low.
  void WriteDigits(int high, int low) {
    for (int power = high; power >= low; --power) WriteDigit(digits_.DigitAt(power), power);
  }

  // Places count from 0 at the units. With 000, 12345 writes 1 and 2 ahead of the leftmost
  // placeholder and then 3, 4 and 5, while 7 is filled up to 007. A # with no digit to show writes
  // nothing.
  void WriteIntegerDigit(const FormatPiece& piece) {
    const int place = piece.place;
    const int length = digits_.IntegerDigitCount();
    // The leftmost placeholder also shows the digits no placeholder has room for.
    if (place == section_.integerDigits - 1) WriteDigits(length - 1, place + 1);
    if (place < length) {
      WriteDigit(digits_.DigitAt(place), place);
    } else if (piece.placeholder == u'0') {
      // Filling zeros go through WriteDigit so that they are grouped as well: 5 in 0,000 shows as
      // 0,005.
      WriteDigit('0', place);
    } else if (piece.placeholder == u'?') {
      out_ += u' ';
    }
  }

  // Trailing zeros show only at 0 placeholders; ? shows a space instead.
  void WriteFractionDigit(const FormatPiece& piece) {
    const int place = piece.place;
    // Places count from 1 right after the point. In 0.0##, 1.5 stays 1.5; in 0.#0 it becomes 1.50,
    // because a # left of the last 0 must show its digit too.
    if (place <= digits_.DecimalCount() || place <= section_.lastZeroDecimal) {
      out_ += static_cast<char16_t>(digits_.DigitAt(-place));
    } else if (piece.placeholder == u'?') {
      out_ += u' ';
    }
  }

  void WriteExponent(char16_t letter) {
    out_ += letter;
    if (exponent_ < 0) {
      out_ += u'-';
    } else if (section_.exponentSigned) {
      out_ += u'+';
    }
    char digits[8];
    const char* const end =
        std::to_chars(digits, digits + sizeof digits, exponent_ < 0 ? -exponent_ : exponent_).ptr;
    const auto length = static_cast<int>(end - digits);
    // The test also keeps a negative difference from turning into a huge unsigned count. Exponent
    // 3 with two exponent digits shows as 03.
    if (length < section_.exponentDigits) out_.append(section_.exponentDigits - length, u'0');
    // The cast gives both ends the same pointer type, as the iterator form of append requires; it
    // widens each char to char16_t.
    out_.append(static_cast<const char*>(digits), end);
  }

  void WriteGeneral(double magnitude, bool dateTime) {
    // The one place where dateTime changes what a section writes; digit placeholders show the
    // serial as a number.
    if (dateTime) {
      out_ += FormatDateTime(magnitude);
      return;
    }
    if (section_.scale != 0) {
      magnitude = NearestDouble(ScaledByPowerOfTen(DigitsAsShown(magnitude), section_.scale));
    }
    // Percent signs enough can scale any number beyond the doubles.
    out_ += std::isfinite(magnitude) ? FormatNumber(magnitude) : ErrorDisplayText(ErrNum);
  }

  const FormatSection& section_;
  std::u16string& out_;
  const LocaleInfo& locale_;
  // Filled by Write only when the section has digit placeholders.
  ShownDigits digits_;
  int exponent_ = 0;
};

// Spreadsheets show a time rounded to the nearest second, the date moving on at midnight.
std::u16string DateTimeText(const FormatSection& section, double serial) {
  // A serial of 0.999999 is 86399.9 seconds, which rounds to 86400 and so becomes 1.0, midnight of
  // the next day.
  const double rounded = std::round(serial * kSecondsPerDay) / kSecondsPerDay;
  const std::optional<CalendarFields> fields = SerialToCalendar(rounded);
  if (!fields) return u"!!ErrDateTime";
  std::u16string text;
  for (const FormatPiece& piece : section.pieces) {
    switch (piece.kind) {
      case PieceKind::Literal: text += piece.literal; break;
      case PieceKind::DateField:
        AppendCalendarField(text, piece.placeholder, static_cast<std::size_t>(piece.place),
                            *fields);
        break;
      case PieceKind::MonthInitial:
        // Calendar months count from 1 and the names from index 0, so month 3 takes monthNames[2].
        text += TheLocaleInfo().monthNames[fields->month - 1].substr(0, 1);
        break;
      default: break;  // a date section has no number pieces
    }
  }
  return text;
}

// Each text piece is replaced by the whole value. A section without one shows just its literals,
// and the value does not appear.
std::u16string TextSectionText(const FormatSection& section, std::u16string_view value) {
  std::u16string text;
  for (const FormatPiece& piece : section.pieces) {
    if (piece.kind == PieceKind::Text) {
      text += value;
    } else {
      text += piece.literal;
    }
  }
  return text;
}

// Reading typed text.

bool IsBlank(char16_t c) {
  // The no-break and narrow no-break spaces are named here so that they count as blank whatever
  // IsSpace says of them.
  return IsSpace(c) || c == u'\u00A0' || c == u'\u202F';
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The literal text before the first and after the last of a number section's other pieces.
std::pair<std::u16string_view, std::u16string_view> Affixes(const FormatSection& section) {
  const auto& pieces = section.pieces;
  if (pieces.empty()) return {};
  const bool leading = pieces.front().kind == PieceKind::Literal;
  // A single piece is both front and back; the size test keeps it from counting as prefix and
  // suffix at once.
  const bool trailing = pieces.size() > 1 && pieces.back().kind == PieceKind::Literal;
  if (pieces.size() == 1 && leading) return {Trimmed(pieces.front().literal), {}};
  return {leading ? Trimmed(pieces.front().literal) : std::u16string_view(),
          trailing ? Trimmed(pieces.back().literal) : std::u16string_view()};
}

// True means that a prefix was really there, so an empty one gives false; ReadWithAffixes relies
// on this when an affix is required. On false the text is unchanged.
bool RemovePrefix(std::u16string_view& text, std::u16string_view prefix) {
  if (prefix.empty() || text.size() < prefix.size() ||
      CompareIgnoringCase(text.substr(0, prefix.size()), prefix) != 0) {
    return false;
  }
  text = Trimmed(text.substr(prefix.size()));
  return true;
}

bool RemoveSuffix(std::u16string_view& text, std::u16string_view suffix) {
  // The size test must come before the subtraction below, which would otherwise wrap around.
  if (suffix.empty() || text.size() < suffix.size() ||
      CompareIgnoringCase(text.substr(text.size() - suffix.size()), suffix) != 0) {
    return false;
  }
  text = Trimmed(text.substr(0, text.size() - suffix.size()));
  return true;
}

// A number as a Number input reads it without a format.
std::optional<double> ReadPlainNumber(std::u16string_view text) {
  const ParsedValue parsed = ParseLiteral(text, ParseMode::Conversion);
  // Text that parses as another type, or not at all, gets a second chance as a number with
  // grouping.
  if (parsed.cell.type == ValueType::Number) return parsed.cell.Double();
  return ReadGroupedNumber(text);
}

// The number typed with the section's prefix and suffix around it (a sign may stand before the
// prefix); with `affixRequired` at least one of them must be there.
std::optional<double> ReadWithAffixes(const FormatSection& section, std::u16string_view text,
                                      bool affixRequired) {
  const auto [prefix, suffix] = Affixes(section);
  std::u16string_view rest = Trimmed(text);
  std::u16string sign;
  if (!rest.empty() && (rest.front() == u'-' || rest.front() == u'+')) {
    std::u16string_view unsigned_ = Trimmed(rest.substr(1));
    if (RemovePrefix(unsigned_, prefix)) {
      // The sign is copied before rest moves past it. With prefix $, "-$5" leaves sign "-" and
      // rest "5", which are joined to "-5" for reading. For "-5" no prefix is found, and rest
      // keeps its own sign.
      sign = rest.substr(0, 1);
      rest = unsigned_;
    }
  }
  // A non-empty sign means the prefix is already gone; testing it first keeps a second prefix from
  // being removed.
  const bool prefixed = !sign.empty() || RemovePrefix(rest, prefix);
  const bool suffixed = RemoveSuffix(rest, suffix);
  if (affixRequired && !prefixed && !suffixed) return std::nullopt;
  const std::optional<double> number = ReadPlainNumber(sign + std::u16string(rest));
  if (!number || section.percents == 0) return number;
  // 4.5 in a percent format is 4.5%, whether the % was typed or not.
  return NearestDouble(ScaledByPowerOfTen(DigitsAsShown(*number), -2 * section.percents));
}

}  // namespace

// The pointer must not be null, since Code dereferences it without a check.
NumberFormat::NumberFormat(std::shared_ptr<const CompiledFormat> compiled)
    : compiled_(std::move(compiled)) {}

const std::u16string& NumberFormat::Code() const {
  return compiled_->code;
}

FormatCompileResult CompileNumberFormat(std::u16string_view code) {
  auto compiled = CompileFormatCode(code);
  // The error is copied into the result, because the pointer refers into the local variant.
  if (auto* error = std::get_if<FormatCodeError>(&compiled)) return {std::nullopt, *error};
  return {NumberFormat(std::make_shared<const CompiledFormat>(
              std::move(std::get<CompiledFormat>(compiled)))),
          {}};
}

std::u16string FormatNumberWith(const NumberFormat& format, double x, bool dateTime) {
  // The rounding and digit steps that follow need a finite number.
  if (!std::isfinite(x)) return ErrorDisplayText(ErrNum);
  const CompiledFormat& compiled = format.Compiled();
  const FormatSection* section = SectionFor(compiled, x);
  if (section == nullptr) return dateTime ? FormatDateTime(x) : FormatNumber(x);
  if (section->kind == FormatSection::Kind::DateTime) return DateTimeText(*section, x);
  std::u16string text;
  text.reserve(24);
  // With two or more sections the negative one supplies its own marks, so -5 in 0;(0) shows as (5)
  // without a minus.
  const bool signShown = compiled.numberSections.size() == 1 && x < 0;
  NumberWriter(*section, text).Write(std::fabs(x), signShown, dateTime);
  return text;
}

std::optional<std::u16string> FormatCell(const NumberFormat& format, const ValueCell& cell) {
  switch (cell.type) {
    case ValueType::Number: return FormatNumberWith(format, cell.Double());
    case ValueType::DateTime: return FormatNumberWith(format, cell.Double(), true);
    case ValueType::Text: {
      const std::u16string_view text = TextOf(cell);
      const auto& section = format.Compiled().textSection;
      // Without a text section the text is shown unchanged.
      return section ? TextSectionText(*section, text) : std::u16string(text);
    }
    default: return std::nullopt;
  }
}

std::optional<double> ReadFormattedNumber(const NumberFormat& format, std::u16string_view text) {
  const auto& sections = format.Compiled().numberSections;
  if (sections.empty() || sections.front().kind != FormatSection::Kind::Number) {
    return std::nullopt;
  }
  // Affixes are optional here, so a bare number is accepted in a format with a prefix or suffix.
  if (auto number = ReadWithAffixes(sections.front(), text, false)) return number;
  if (sections.size() < 2 || sections[1].kind != FormatSection::Kind::Number) return std::nullopt;
  // Here an affix is required: it is what marks the number as negative. With the literals ( and )
  // around the digits, "(5)" gives 5, which is negated to -5.
  if (auto number = ReadWithAffixes(sections[1], text, true)) return -*number;
  return std::nullopt;
}

std::u16string EditableNumber(const NumberFormat& format, double x) {
  const auto& sections = format.Compiled().numberSections;
  const bool percent = !sections.empty() && sections.front().kind == FormatSection::Kind::Number &&
                       sections.front().percents > 0;
  if (!percent || !std::isfinite(x)) return FormatNumber(x);
  const int percents = sections.front().percents;
  // With one percent sign, 0.045 becomes 4.5 and is offered as 4.5%; with two it becomes 450%%.
  const double shown = NearestDouble(ScaledByPowerOfTen(DigitsAsShown(x), 2 * percents));
  return FormatNumber(shown) + std::u16string(static_cast<std::size_t>(percents), u'%');
}

std::u16string FormatFixedDecimals(double x, int decimals, bool grouped) {
  if (!std::isfinite(x)) return ErrorDisplayText(ErrNum);
  // A negative count of decimals is treated as zero.
  decimals = std::max(decimals, 0);
  FormatSection section;
  section.grouped = grouped;
  // A single 0 placeholder is enough before the point: as the leftmost one it also writes the
  // higher digits, and it gives 0.5 its leading zero.
  section.integerDigits = 1;
  section.decimals = decimals;
  // Makes each decimal count as a 0 placeholder, so trailing zeros stay: 1234.5 with two decimals
  // and grouping shows 1,234.50 where the separators are comma and point.
  section.lastZeroDecimal = decimals;
  section.pieces.reserve(static_cast<std::size_t>(decimals) + 2);
  section.pieces.push_back({PieceKind::IntegerDigit, u'0', 0, {}});
  if (decimals > 0) section.pieces.push_back({PieceKind::DecimalPoint, u'0', 0, {}});
  for (int place = 1; place <= decimals; ++place) {
    section.pieces.push_back({PieceKind::FractionDigit, u'0', place, {}});
  }
  std::u16string text;
  NumberWriter(section, text).Write(std::fabs(x), x < 0, false);
  return text;
}

}  // namespace kavel
