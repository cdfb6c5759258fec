/*
 * Checks both directions between values and their text: FormatNumber and ValueToText make the
 * text, ParseValue and ReadGroupedNumber read it. The locale and the error slot are shared engine
 * state, so tests load the locale they need, and the parsing tests check what is pending in the
 * slot as well as the value returned. ParseValue is run in its two modes: input mode falls back to
 * text and compiles formulas, conversion mode yields Empty for what is no plain value. Cells that
 * may hold a text or a formula are released by the test that made them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/error_slot.h"
#include "engine/unicode_text.h"
#include "formula/value_text.h"
#include "support/engine_fixture.h"

namespace kavel {
namespace {

class ConversionTest : public testing::EngineTest {};

// Magnitudes from 0.0001 up to 1e10 are written plainly, others with an exponent: 1e10 stays
// plain, while 1e10 + 1 becomes 1.0000000001e10. Plain forms round to fourteen significant digits,
// so 0.1 + 0.2 shows as 0.3 and 1e10 - 0.00001 as 10000000000. Forms with an exponent keep up to
// fourteen digits after the first one, as 1.23456789012346e17 shows. Negative zero loses its sign.
TEST_F(ConversionTest, FormatNumberKeepsFourteenSignificantDigits) {
  const std::pair<double, const char16_t*> cases[] = {
      {1.0 / 3, u"0.33333333333333"},
      {2.0 / 3, u"0.66666666666667"},
      {100.0 / 3, u"33.333333333333"},
      {0.1 + 0.2, u"0.3"},
      {1e10, u"10000000000"},
      {1e10 + 1, u"1.0000000001e10"},
      {0.00001234, u"1.234e-5"},
      {-2.5e-7, u"-2.5e-7"},
      {0, u"0"},
      {-0.0, u"0"},
      {0.0001, u"0.0001"},
      {0.00009999, u"9.999e-5"},
      {1e10 - 0.00001, u"10000000000"},
      {-1e10, u"-10000000000"},
      {-12345.678, u"-12345.678"},
      {1.5e300, u"1.5e300"},
      {123456789012345678.0, u"1.23456789012346e17"},
      {5e-324, u"4.94065645841247e-324"},
      {0.000999, u"0.000999"},
      {999999999.5, u"999999999.5"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(FormatNumber(x), text) << x;
}

TEST_F(ConversionTest, FormatNumberUsesTheLocaleDecimalSeparator) {
  LoadLocaleInfoFor("de_DE");
  EXPECT_EQ(FormatNumber(0.1 + 0.2), u"0,3");
  EXPECT_EQ(FormatNumber(1.5e-7), u"1,5e-7");
}

// A logical is true for whatever is not zero, hence the 7. The date has a fraction of 0.75 of a
// day, which shows as 18:00:00 after the date. An Integer cell gives an empty text, not its
// number.
TEST_F(ConversionTest, ValueToTextByType) {
  ValueCell text;
  MakeText(text, u"abc");
  EXPECT_EQ(ValueToText(EmptyCell()).text, u"");
  EXPECT_EQ(ValueToText(LogicalCell(7)).text, u"true");
  EXPECT_EQ(ValueToText(LogicalCell(0)).text, u"false");
  EXPECT_EQ(ValueToText(ErrorCell(5)).text, u"Err5");
  EXPECT_EQ(ValueToText(text).text, u"abc");
  EXPECT_EQ(ValueToText(DateTimeCell(38718.75)).text, u"1/1/06 18:00:00");
  ValueCell integer;
  integer.SetInt32(ValueType::Integer, 3);
  EXPECT_EQ(ValueToText(integer).text, u"");
  ReleaseValue(text);
}

struct ParseCase {
  const char16_t* input;
  ValueType type;
  const char16_t* display;
};

// A percent sign is accepted but does not scale: 50% reads as 50, where the percent operator of a
// formula would give 0.5. Input that fits no other type becomes a text and not an error, so even
// -TRUE and 1.5.5 succeed. A leading apostrophe forces a text and is itself dropped, while double
// quotes stay part of the text.
TEST_F(ConversionTest, ParseValueInInputMode) {
  const ParseCase cases[] = {
      {u"12", ValueType::Number, u"12"},
      {u"-1.5e3", ValueType::Number, u"-1500"},
      {u"50%", ValueType::Number, u"50"},
      {u"-5%", ValueType::Number, u"-5"},
      {u" 7 ", ValueType::Number, u"7"},
      {u"TRUE", ValueType::Logical, u"true"},
      {u"1/2/2006", ValueType::DateTime, u"1/2/06"},
      {u"'12", ValueType::Text, u"12"},
      {u"12 apples", ValueType::Text, u"12 apples"},
      {u"!!NA", ValueType::Text, u"!!NA"},
      {u"-TRUE", ValueType::Text, u"-TRUE"},
      {u"\"quoted\"", ValueType::Text, u"\"quoted\""},
      {u"1.5.5", ValueType::Text, u"1.5.5"},
      {u"", ValueType::Empty, u""},
  };
  for (const ParseCase& c : cases) {
    ParsedValue parsed = ParseValue(c.input, ParseMode::Input);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.cell.type, c.type) << ToUtf8(c.input);
    EXPECT_EQ(ValueToText(parsed.cell).text, c.display) << ToUtf8(c.input);
    ReleaseValue(parsed.cell);
  }
  EXPECT_FALSE(ErrorPending());
}

// The formula is not compiled and the apostrophe makes no text here; each of these gives Empty
// without raising an error. Arithmetic on texts shows the same rule in the interpreter's tests,
// where "=1"+1 is !!Val.
TEST_F(ConversionTest, ParseValueInConversionModeMakesNoText) {
  for (const char16_t* input : {u"abc", u"", u"=1+2", u"'12", u"12 apples"}) {
    ParsedValue parsed = ParseValue(input, ParseMode::Conversion);
    EXPECT_EQ(parsed.cell.type, ValueType::Empty);
  }
  EXPECT_EQ(ParseValue(u"12", ParseMode::Conversion).cell.Double(), 12);
  EXPECT_FALSE(ErrorPending());
}

TEST_F(ConversionTest, ParseValueCompilesFormulasAndLeavesOtherErrorsAlone) {
  ParsedValue formula = ParseValue(u"=1+2", ParseMode::Input);
  ASSERT_TRUE(formula.ok);
  EXPECT_EQ(formula.cell.type, ValueType::Formula);
  EXPECT_EQ(ValueToText(formula.cell).text, u"=1+2");
  ReleaseValue(formula.cell);

  // A formula that does not compile gives an Empty cell with ok false and leaves its error code
  // pending, which the text parsed next must not disturb.
  ParsedValue broken = ParseValue(u"=1+", ParseMode::Input);
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.cell.type, ValueType::Empty);
  EXPECT_EQ(TheErrorSlot().code, 1);
  // A later plain text neither reports nor clears the pending error.
  ParsedValue text = ParseValue(u"\"unterminated", ParseMode::Input);
  EXPECT_EQ(text.cell.type, ValueType::Text);
  EXPECT_EQ(TheErrorSlot().code, 1);
  ReleaseValue(text.cell);
}

// A typed text is refused, never cut, when it is longer than a text value can be; an apostrophe
// in front does not count. In conversion mode nothing is refused: no text is made.
TEST_F(ConversionTest, ParseValueRefusesATypedTextLongerThan65535Units) {
  struct Case {
    std::u16string input;
    bool ok;
  };
  // The cases sit on both sides of the limit: 65535 units pass, 65536 do not. With an apostrophe
  // the input is one unit longer, so 65536 units pass there and 65537 fail.
  for (const Case& c : {Case{std::u16string(65535, u'x'), true},
                        Case{u"'" + std::u16string(65535, u'x'), true},
                        Case{std::u16string(65536, u'x'), false},
                        Case{u"'" + std::u16string(65536, u'x'), false}}) {
    SCOPED_TRACE(c.input.size());
    ParsedValue parsed = ParseValue(c.input, ParseMode::Input);
    EXPECT_EQ(parsed.ok, c.ok);
    EXPECT_EQ(TheErrorSlot().code, c.ok ? 0 : static_cast<int>(Message::TextTooLong));
    EXPECT_EQ(parsed.cell.type, c.ok ? ValueType::Text : ValueType::Empty);
    if (c.ok) {
      EXPECT_EQ(TextOf(parsed.cell).size(), 65535u);
    }
    ReleaseValue(parsed.cell);
    // The refusal leaves TextTooLong pending. It has to go before the conversion-mode check below,
    // which expects an empty slot, and before the next case.
    ClearError();
    EXPECT_TRUE(ParseValue(c.input, ParseMode::Conversion).ok);
    EXPECT_FALSE(ErrorPending());
  }
}

TEST_F(ConversionTest, CommaLocaleReadsCommasAsTheDecimalSeparator) {
  LoadLocaleInfoFor("de_DE");
  ParsedValue comma = ParseValue(u"1,5", ParseMode::Input);
  EXPECT_EQ(comma.cell.type, ValueType::Number);
  EXPECT_EQ(comma.cell.Double(), 1.5);
  // With a decimal comma, 1.5 must not silently become a number. The test leaves open which other
  // type it gets, and releases the cell in case that type is a text.
  ParsedValue point = ParseValue(u"1.5", ParseMode::Input);
  EXPECT_NE(point.cell.type, ValueType::Number);
  ReleaseValue(point.cell);
}

// Digits grouped in threes by the locale's separator or by spaces; where a text could also be
// a plain number, or a group has another length, the grouped reading has no number.
TEST_F(ConversionTest, GroupedDigitsReadAsNumbers) {
  // In de_DE the text 1.234,5 splits into the groups 1 and 234 and the decimals 5, giving 1234.5.
  // A group after the first needs exactly three digits, so 1,5 and 1,0000 have no grouped reading
  // in en_US. As in plain input, a percent sign does not divide by 100.
  const struct {
    const char* locale;
    std::u16string_view text;
    std::optional<double> number;
  } cases[] = {
      {"en_US", u"250,000", 250000},
      {"en_US", u"1,234.5", 1234.5},
      {"en_US", u"-1,000,000", -1e6},
      {"en_US", u" +12,345.678% ", 12345.678},  // what a plain number may have, it may have
      {"en_US", u"1 500", 1500},
      {"en_US", u"1\u00A0500\u00A0000", 1.5e6},
      {"en_US", u"1\u202F500", 1500},
      {"en_US", u"1,5", std::nullopt},  // not a decimal comma either: refused
      {"en_US", u"1,0000", std::nullopt},
      {"en_US", u"10,00", std::nullopt},
      {"en_US", u"1,000,", std::nullopt},
      {"en_US", u",100", std::nullopt},
      {"en_US", u"1,,000", std::nullopt},
      {"en_US", u"1,000 000", std::nullopt},  // one kind of separator throughout
      {"en_US", u"1,000.000,5", std::nullopt},
      {"en_US", u"1.000", std::nullopt},  // a plain number: 1
      {"en_US", u"1000", std::nullopt},
      {"de_DE", u"250.000", 250000},
      {"de_DE", u"1.234,5", 1234.5},
      {"de_DE", u"1.234.567", 1234567},
      {"de_DE", u"1 234,5", 1234.5},
      {"de_DE", u"1.5", std::nullopt},
      {"de_DE", u"1,5", std::nullopt},  // a plain number: 1.5
      {"de_DE", u"1,234.5", std::nullopt},
      {"fr_FR", u"1 234,5", 1234.5},  // its own separator is a narrow no-break space
      {"fr_FR", u"1\u202F234,5", 1234.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // Loaded anew for each case, since the same text reads differently by locale: 1,234.5 is
    // 1234.5 in en_US and nothing in de_DE.
    LoadLocaleInfoFor(c.locale);
    EXPECT_EQ(ReadGroupedNumber(c.text), c.number);
  }
}

}  // namespace
}  // namespace kavel
