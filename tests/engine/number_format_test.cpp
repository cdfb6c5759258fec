// Number format codes: what they show in two locales, what they refuse and where, and what a
// Number input with a format reads. The rows of kShownNumbers and kShownTexts are checked against
// gnumeric by number_format_oracle.py; rows marked "differs" show where this system rounds the
// number as shown or follows spreadsheets where gnumeric does not.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "engine/number_format.h"
#include "engine/pools.h"
#include "engine/unicode_text.h"
#include "support/engine_fixture.h"

namespace kavel {
namespace {

class NumberFormatTest : public testing::EngineTest {
 protected:
  // Compiles a code that the test expects to be valid. If it is not, the failure is recorded with
  // the code and the message, and the format of the empty code is returned, so a loop over rows
  // carries on instead of reading an empty result. ASSERT_TRUE cannot be used here, because it
  // returns without a value.
  static NumberFormat Compiled(std::u16string_view code) {
    FormatCompileResult compiled = CompileNumberFormat(code);
    EXPECT_TRUE(compiled.format) << ToUtf8(code) << ": " << ToUtf8(compiled.error.message);
    return compiled.format ? *compiled.format : *CompileNumberFormat(u"").format;
  }
};

struct ShownNumber {
  // Written the same way for both locales: in a code the comma groups and the full stop marks the
  // decimals, whatever the locale shows. A comma after the last digit placeholder divides by 1000
  // and a percent sign multiplies by 100, so #,##0.0, turns 12345 into 12.345 and shows 12.3.
  std::u16string_view code;
  // The sign picks the section before any rounding: -0.001 takes the second section of 0.00;(0.00)
  // and shows (0.00), while under 0.00 alone it rounds to zero and loses its sign. For date codes
  // the whole part counts days and the fraction is the time: 38718.75 is 1 January 2006, 18:00.
  double value;
  // Times are rounded to the second first, and smaller units are then cut: 38718.999999 reaches
  // midnight and shows the next day, but 0.99, which is 23:45:36, shows 11:45 PM. An m beside
  // hours or seconds means minutes, elsewhere the month. With an exponent, the integer
  // placeholders set its step: ##0.0E+0 has three, so 12345 shows as 12.3E+3.
  std::u16string_view enUS;
  // The locale changes the separators and the names of months and days, such as Mär and Di. The
  // order of the parts, the literal text and AM/PM stay as the code gives them.
  std::u16string_view deDE;
};

// begin shown numbers
constexpr ShownNumber kShownNumbers[] = {
    {u"#,##0.00", -1073.6432, u"-1,073.64", u"-1.073,64"},
    {u"0.00", -0.001, u"0.00", u"0,00"},  // rounds to zero: no sign
    {u"0.00;(0.00)", -0.001, u"(0.00)", u"(0,00)"},
    {u"0", -0.4, u"0", u"0"},
    {u"0", 2.5, u"3", u"3"},
    {u"0", -2.5, u"-3", u"-3"},
    {u"0.0", -0.05, u"-0.1", u"-0,1"},
    {u"#.##", 0.5, u".5", u",5"},
    {u"0.#", 1, u"1.", u"1,"},
    {u"?.??", 1.5, u"1.5 ", u"1,5 "},
    {u"??0.0?", 1.5, u"  1.5 ", u"  1,5 "},
    {u"0,000", 5, u"0,005", u"0.005"},
    {u"0,0", 1234567, u"1,234,567", u"1.234.567"},
    {u"#,##0", 1e20, u"100,000,000,000,000,000,000", u"100.000.000.000.000.000.000"},
    {u"0.00", 1e15, u"1000000000000000.00", u"1000000000000000,00"},
    {u"# ##0", 1234567, u"1234 567", u"1234 567"},  // a space is text, not grouping
    {u"#,##0,", 1234567, u"1,235", u"1.235"},
    {u"#,##0.0,", 12345, u"12.3", u"12,3"},
    {u"0.0,,", 12345678, u"12.3", u"12,3"},
    {u"0%", 0.045, u"5%", u"5%"},
    {u"0.0%", 0.045, u"4.5%", u"4,5%"},
    {u"0.000%", 0.12345, u"12.345%", u"12,345%"},
    {u"0%", -0.005, u"-1%", u"-1%"},
    {u"0.0%", -0.0001, u"0.0%", u"0,0%"},
    {u"000-00-0000", 123456789, u"123-45-6789", u"123-45-6789"},
    {u"(###) ###-####", 5551234, u"() 555-1234", u"() 555-1234"},
    {u"\"x\"0", -5, u"-x5", u"-x5"},
    {u"\"x\"", -5, u"-x", u"-x"},
    {u"0 \"kg\"", 12, u"12 kg", u"12 kg"},
    {u"#,##0.00 \"€\"", 1234.5, u"1,234.50 €", u"1.234,50 €"},
    {u"\"$\"#,##0", 1e6, u"$1,000,000", u"$1.000.000"},
    {u"$#,##0.00_);($#,##0.00)", 1234.5, u"$1,234.50 ", u"$1.234,50 "},
    {u"$#,##0.00_);($#,##0.00)", -1234.5, u"($1,234.50)", u"($1.234,50)"},
    {u"0;-0;\"zero\"", 0, u"zero", u"zero"},
    {u"0;\"neg\"", -0.3, u"neg", u"neg"},
    {u"0.00;;", -3, u"", u""},
    {u"[Red]0.00", 1.5, u"1.50", u"1,50"},
    {u"General", 1234.5678, u"1234.5678", u"1234,5678"},
    {u"General", 38718.75, u"38718.75", u"38718,75"},
    {u"General;(General)", -5, u"(5)", u"(5)"},
    {u"0.00E+00", -12345, u"-1.23E+04", u"-1,23E+04"},
    {u"0.00E-00", 0.00012, u"1.20E-04", u"1,20E-04"},
    {u"0.00E+00", 0, u"0.00E+00", u"0,00E+00"},
    {u"0.00E+00", 0.00009999, u"1.00E-04", u"1,00E-04"},
    {u"0.0E+0", 999.96, u"1.0E+3", u"1,0E+3"},
    {u"0.0E+00", 1e-300, u"1.0E-300", u"1,0E-300"},
    {u"0.00E+00", 1e308, u"1.00E+308", u"1,00E+308"},
    {u"0.0 E+00", 1234, u"1.2 E+03", u"1,2 E+03"},
    {u"#E+0", 12345, u"1E+4", u"1E+4"},
    {u"##0.0E+0", 12345, u"12.3E+3", u"12,3E+3"},
    {u"##0.0E+0", 1234, u"1.2E+3", u"1,2E+3"},
    {u"##0.0E+0", 123456, u"123.5E+3", u"123,5E+3"},
    {u"##0.00E+00", 0.0001234, u"123.40E-06", u"123,40E-06"},
    {u"00.00E+00", 12345, u"01.23E+04", u"01,23E+04"},
    {u"yyyy-mm-dd", 38718.75, u"2006-01-01", u"2006-01-01"},
    {u"dd.mm.yyyy", 38718, u"01.01.2006", u"01.01.2006"},
    {u"d mmm yy", 38718, u"1 Jan 06", u"1 Jan 06"},
    {u"yyyy mm", 38718, u"2006 01", u"2006 01"},
    {u"m", 38718, u"1", u"1"},
    {u"mmm", 45352, u"Mar", u"Mär"},
    {u"mmmmm", 38718, u"J", u"J"},
    {u"ddd", 45293, u"Tue", u"Di"},
    {u"dddd, mmmm d, yyyy", 45292, u"Monday, January 1, 2024", u"Montag, Januar 1, 2024"},
    {u"h:mm:ss AM/PM", 0.75, u"6:00:00 PM", u"6:00:00 PM"},
    {u"hh:mm AM/PM", 0.99, u"11:45 PM", u"11:45 PM"},
    {u"h AM/PM", 0, u"12 AM", u"12 AM"},
    {u"h:m", 0.5104, u"12:14", u"12:14"},
    {u"h:mm:ss", 0.51041666, u"12:15:00", u"12:15:00"},
    {u"mm:ss", 0.51041666, u"15:00", u"15:00"},
    {u"m/d/yyyy h:mm", 38718.999999, u"1/2/2006 0:00", u"1/2/2006 0:00"},
    {u"yyyy-mm-dd hh:mm:ss", 45000.123456, u"2023-03-15 02:57:47", u"2023-03-15 02:57:47"},
    {u"0.00", 1.005, u"1.01", u"1,01"},  // differs: rounded as shown, gnumeric 1.00
    {u"0.00", 2.675, u"2.68", u"2,68"},  // differs: rounded as shown, gnumeric 2.67
    {u"#,##0.00", 999.995, u"1,000.00", u"1.000,00"},  // differs: rounded as shown
    {u"#,##0.000", 0.0005, u"0.001", u"0,001"},  // differs: halves away from zero
    // differs: 15 digits as shown
    {u"0.00", 123456789012345678.0, u"123456789012346000.00", u"123456789012346000,00"},
    {u"#,###", 0, u"", u""},  // differs: # shows no zero, gnumeric 0
    {u".00", 12.5, u"12.50", u"12,50"},  // differs: gnumeric drops the integer digits
    {u".00E+00", 123, u".12E+03", u",12E+03"},  // differs: gnumeric drops the first digit
    {u"0.00e+00", 1234, u"1.23e+03", u"1,23e+03"},  // differs: gnumeric shows nothing
    {u"* #,##0", 5, u"5", u"5"},  // differs: no width to fill, gnumeric fills its column
};
// end shown numbers

struct ShownText {
  // A text goes to the fourth section, or to a lone section with @, where @ stands for the text
  // itself. A code with neither, such as 0, shows the text unchanged.
  std::u16string_view code;
  std::u16string_view value;
  std::u16string_view shown;  // in both locales
};

// begin shown texts
constexpr ShownText kShownTexts[] = {
    {u"0", u"abc", u"abc"},
    {u"0;-0;;@", u"abc", u"abc"},
    {u"\"t: \"@", u"abc", u"t: abc"},
    {u"0;(0);\"zero\";\"text: \"@", u"hello", u"text: hello"},
};
// end shown texts

TEST_F(NumberFormatTest, ShowsNumbersTextsAndDatesInTheLocale) {
  // Each code is compiled again after the locale is loaded, so the de_DE round also shows that
  // compiling does not take the comma and full stop of a code from the locale.
  for (const char* locale : {"en_US", "de_DE"}) {
    LoadLocaleInfoFor(locale);
    const bool english = std::string_view(locale) == "en_US";
    for (const ShownNumber& c : kShownNumbers) {
      SCOPED_TRACE(ToUtf8(c.code) + " " + std::to_string(c.value) + " " + locale);
      EXPECT_EQ(FormatNumberWith(Compiled(c.code), c.value), english ? c.enUS : c.deDE);
    }
    for (const ShownText& c : kShownTexts) {
      SCOPED_TRACE(ToUtf8(c.code) + " " + locale);
      ValueCell text;
      MakeText(text, c.value);
      // MakeText and ReleaseValue belong together. EXPECT_EQ goes on after a mismatch, so the cell
      // is still released; an ASSERT_EQ here would leave the test before that.
      EXPECT_EQ(FormatCell(Compiled(c.code), text), c.shown);
      ReleaseValue(text);
    }
  }
}

// A section with date codes shows a Number as a date; one without shows a DateTime's serial.
// The empty code, and a format of a text section alone, show numbers as they are shown unformatted.
TEST_F(NumberFormatTest, CellsOfEachType) {
  EXPECT_EQ(FormatCell(Compiled(u"0.00"), DateTimeCell(38718.75)), u"38718.75");
  EXPECT_EQ(FormatCell(Compiled(u"d/m/yyyy"), NumberCell(38718.75)), u"1/1/2006");
  EXPECT_EQ(FormatCell(Compiled(u""), NumberCell(1.0 / 3)), FormatNumber(1.0 / 3));
  // Without a format of its own, a DateTime takes the short date and time formats of en_US; .75 of
  // a day is 18:00:00.
  EXPECT_EQ(FormatCell(Compiled(u""), DateTimeCell(38718.75)), u"1/1/06 18:00:00");
  EXPECT_EQ(FormatCell(Compiled(u"General"), DateTimeCell(38718.75)), u"1/1/06 18:00:00");
  EXPECT_EQ(FormatCell(Compiled(u"@\" kg\""), NumberCell(-2.5)), u"-2.5");
  // Counting on from 38718 as 1 January 2006, this serial falls on the first day of the year
  // 10000. An error text takes the place of the date, as it does for infinity in the next check.
  EXPECT_EQ(FormatCell(Compiled(u"yyyy"), NumberCell(2958466)), u"!!ErrDateTime");
  EXPECT_EQ(FormatNumberWith(Compiled(u"0.00"), 1.0 / 0.0), u"!!Num");
  // nullopt says that the format does not apply to cells of these types. That differs from an
  // empty text, which is a valid result: 0.00;; shows -3 as nothing.
  for (const ValueCell& cell : {EmptyCell(), LogicalCell(1), ErrorCell(ErrNA)}) {
    EXPECT_EQ(FormatCell(Compiled(u"0.00"), cell), std::nullopt);
  }
  EXPECT_EQ(Compiled(u"#,##0.00").Code(), u"#,##0.00");
}

// Every error names the character where it was found.
TEST_F(NumberFormatTest, ACodeThatDoesNotCompileSaysWhereAndWhy) {
  const struct {
    std::u16string_view code;
    // Counted from 0 over the whole code, not within its section: in 0;0;0;@;0 position 7 is the
    // fourth semicolon. For something left open it is the opening character, so 0 "kg gives 2, the
    // quote.
    std::size_t position;
    std::u16string_view message;
  } cases[] = {
      {u"0;0;0;@;0", 7, u"A format has at most four sections"},
      {u"0 \"kg", 2, u"The text in quotes has no closing quote"},
      {u"0\\", 1, u"A \\ must be followed by the character to show"},
      {u"0_", 1, u"A _ must be followed by a character"},
      {u"0*", 1, u"A * must be followed by a character"},
      {u"0[Red", 1, u"The [ has no closing ]"},
      {u"[>100]0", 0, u"Only a colour such as [Red] can stand in brackets"},
      {u"[h]:mm", 0, u"Only a colour such as [Red] can stand in brackets"},
      {u"0 kg", 2, u"Letters and digits other than 0 must be put in double quotes"},
      {u"0.05", 3, u"Letters and digits other than 0 must be put in double quotes"},
      {u"0.0 s", 4,
       u"Date and time codes cannot share a section with digit placeholders: put text in double "
       u"quotes"},
      {u"0E0", 1, u"An E must be followed by + or -"},
      {u"E+0", 0, u"Digit placeholders (0, # or ?) must come before E+ or E-"},
      {u"0.0E+", 3, u"Digit placeholders (0, # or ?) must follow E+ or E-"},
      {u"0.0.0", 3, u"A section has one decimal point only"},
      {u"0E+0E+0", 4, u"A section has one exponent only"},
      {u"0E+0.0", 4, u"The exponent cannot have decimals"},
      {u"0E+0 0", 5, u"Digit placeholders cannot follow the exponent"},
      {u"# ?/?", 3, u"Fractions such as # ?/? are not supported"},
      {u"0;@", 2, u"@ belongs in the fourth section, or alone in a format of one section"},
      {u"0;0;0;0", 6, u"The text section takes only @ and text"},
      {u"0 General", 2, u"General cannot share a section with digit placeholders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.code));
    // Calls the compiler directly, since Compiled would record a failure for each of these codes.
    const FormatCompileResult compiled = CompileNumberFormat(c.code);
    EXPECT_FALSE(compiled.format);
    EXPECT_EQ(compiled.error.position, c.position);
    EXPECT_EQ(compiled.error.message, c.message);
  }
}

TEST_F(NumberFormatTest, ANumberInputReadsWhatItsFormatShows) {
  const struct {
    // Decides how the typed text is read: 4.5 is a number in en_US, but not in de_DE, where 4,5
    // is.
    const char* locale;
    std::u16string_view code;
    // The literal text of the code may be typed or left out, in either case of letters, so 12KG
    // reads as 12 under 0 "kg". A symbol that the code does not contain is refused, as €5 is under
    // a $ code. The minus may stand before or after the $, and parentheses make the number
    // negative where the code shows negatives that way.
    std::u16string_view typed;
    // nullopt where the text is not accepted as a number. Each percent sign in the code divides by
    // 100 whether or not it is typed: 7 under 0.00%% gives 0.0007.
    std::optional<double> number;
  } cases[] = {
      {"en_US", u"$#,##0.00", u"$1,234.50", 1234.5},
      {"en_US", u"$#,##0.00", u"1234.5", 1234.5},
      {"en_US", u"$#,##0.00", u" -$5 ", -5},
      {"en_US", u"$#,##0.00", u"$-5", -5},
      {"en_US", u"$#,##0.00", u"€5", std::nullopt},
      {"en_US", u"0.0%", u"4.5%", 0.045},
      {"en_US", u"0.0%", u"4.5", 0.045},
      {"en_US", u"0.0%", u"4.5 %", 0.045},
      {"en_US", u"0.00%%", u"7", 0.0007},
      {"en_US", u"0 \"kg\"", u"12 kg", 12},
      {"en_US", u"0 \"kg\"", u"12KG", 12},
      {"en_US", u"€ #,##0.00", u"€ 250 000", 250000},
      {"en_US", u"#,##0;(#,##0)", u"(1,000)", -1000},
      {"en_US", u"#,##0;(#,##0)", u"1,000", 1000},
      {"en_US", u"#,##0,", u"250", 250},  // what is typed is not scaled
      {"en_US", u"0.00", u"1,5", std::nullopt},
      {"en_US", u"0.00", u"abc", std::nullopt},
      {"en_US", u"0.00", u"=1+1", std::nullopt},  // the input compiles formulas itself
      {"en_US", u"0.00", u"TRUE", std::nullopt},
      {"en_US", u"yyyy-mm-dd", u"12", std::nullopt},  // dates are read as dates
      {"de_DE", u"#,##0.00 \"€\"", u"1.234,50 €", 1234.5},
      {"de_DE", u"0.0%", u"4,5%", 0.045},
      {"de_DE", u"0.0%", u"4.5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.code) + " " + ToUtf8(c.typed) + " " + c.locale);
    LoadLocaleInfoFor(c.locale);
    // The numbers are compared exactly, so 4.5% has to give the very double that the literal 0.045
    // stands for, not a close neighbour.
    EXPECT_EQ(ReadFormattedNumber(Compiled(c.code), c.typed), c.number);
  }
}

// Fixed's layout: whole decimals, the locale's separators, halves away from zero as shown.
TEST_F(NumberFormatTest, FixedDecimals) {
  // The second argument is the number of decimals and the third turns grouping on.
  EXPECT_EQ(FormatFixedDecimals(-1234567.891, 2, true), u"-1,234,567.89");
  EXPECT_EQ(FormatFixedDecimals(1.005, 2, false), u"1.01");
  // A result that rounds to zero carries no minus sign.
  EXPECT_EQ(FormatFixedDecimals(-0.004, 2, true), u"0.00");
  // The carry adds a digit, so grouping has to follow the rounding: 999.5 becomes 1000 and then
  // 1,000.
  EXPECT_EQ(FormatFixedDecimals(999.5, 0, true), u"1,000");
  // The switch comes last because the expectations above are written with en_US separators. Below,
  // 1234.5 is filled up with zeros to three decimals.
  LoadLocaleInfoFor("de_DE");
  EXPECT_EQ(FormatFixedDecimals(1234.5, 3, true), u"1.234,500");
}

}  // namespace
}  // namespace kavel
