/*
 * Checks the locale layer: the data loaded for a named locale, the choice of that locale from
 * environment variables, and the character, text and date functions beside it. The loaded locale
 * is shared state: LoadLocaleInfoFor and LoadLocaleInfo replace it, and TheLocaleInfo, ToLowerText
 * and FormatCalendarFields answer from it. A test therefore loads first and compares afterwards,
 * and tests that switch the locale use a fixture whose TearDown loads en_US again. The plain TEST
 * cases load nothing, so those that expect English names or designators need en_US in place when
 * they start.
 */
#include "engine/locale.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace kavel {
namespace {

// Every test may switch the locale; the next test starts in en_US again.
class LocaleTest : public testing::Test {
 protected:
  void TearDown() override { LoadLocaleInfoFor("en_US"); }
};

struct ExpectedLocale {
  const char* name;
  char16_t decimalSeparator;
  char16_t listSeparator;
  char16_t thousandsSeparator;
  char16_t dateSeparator;
  char16_t timeSeparator;
  // 0 stands for month-day-year, 1 for day-month-year and 2 for year-month-day, as M/d/yy, d.M.yy
  // and yy/M/d in the rows show.
  int dateOrder;
  std::u16string_view amDesignator;
  std::u16string_view shortDateFormat;
  std::u16string_view timeFormat;
};

TEST_F(LocaleTest, ReadsSeparatorsOrderAndFormatsOfTheLocale) {
  const ExpectedLocale cases[] = {
      {"en_US", u'.', u',', u',', u'/', u':', 0, u"AM", u"M/d/yy", u"H:mm:ss"},
      {"de_DE", u',', u';', u'.', u'.', u':', 1, u"AM", u"d.M.yy", u"H:mm:ss"},
      {"ja_JP", u'.', u',', u',', u'/', u':', 2, u"午前", u"yy/M/d", u"H:mm:ss"},
      {"fi_FI", u',', u';', u'\u00A0', u'.', u'.', 1, u"ap.", u"d.M.yy", u"H.mm.ss"},
  };
  for (const ExpectedLocale& expected : cases) {
    SCOPED_TRACE(expected.name);
    LoadLocaleInfoFor(expected.name);
    // Fetched after the load in each round, so the test does not depend on whether a load refills
    // the same object.
    const LocaleInfo& info = TheLocaleInfo();
    EXPECT_EQ(info.localeName, expected.name);
    EXPECT_EQ(info.decimalSeparator, expected.decimalSeparator);
    // cPoint does not follow the locale: it stays a full stop in de_DE and fi_FI too, where the
    // decimal separator is a comma.
    EXPECT_EQ(info.cPoint, u'.');
    EXPECT_EQ(info.listSeparator, expected.listSeparator);
    EXPECT_EQ(info.thousandsSeparator, expected.thousandsSeparator);
    EXPECT_EQ(info.dateSeparator, expected.dateSeparator);
    EXPECT_EQ(info.timeSeparator, expected.timeSeparator);
    EXPECT_EQ(info.dateOrder, expected.dateOrder);
    EXPECT_EQ(info.amDesignator, expected.amDesignator);
    EXPECT_EQ(info.shortDateFormat, expected.shortDateFormat);
    EXPECT_EQ(info.timeFormat, expected.timeFormat);
  }
}

TEST_F(LocaleTest, DesignatorsAreAtMostFifteenCharacters) {
  for (const char* name : {"en_US", "de_DE", "ja_JP", "fr_FR", "ko_KR", "sw_KE", "my_MM"}) {
    SCOPED_TRACE(name);
    LoadLocaleInfoFor(name);
    EXPECT_FALSE(TheLocaleInfo().amDesignator.empty());
    // size() counts UTF-16 units, so 午前 counts as 2.
    EXPECT_LE(TheLocaleInfo().amDesignator.size(), 15u);
    EXPECT_LE(TheLocaleInfo().pmDesignator.size(), 15u);
  }
}

TEST_F(LocaleTest, LocaleNamesLoseEncodingAndModifierAndCMeansEnUs) {
  const std::array<std::pair<const char*, const char*>, 5> cases = {{
      {"de_DE.UTF-8", "de_DE"},
      {"de_DE.UTF-8@euro", "de_DE"},
      {"C", "en_US"},
      {"POSIX", "en_US"},
      {"", "en_US"},
  }};
  for (const auto& [given, used] : cases) {
    SCOPED_TRACE(given);
    // A different locale goes in first, so that en_US must be the result of the next call.
    // Otherwise the POSIX row would pass even if that call did nothing, because the C row before
    // it already left en_US.
    LoadLocaleInfoFor("ja_JP");
    LoadLocaleInfoFor(given);
    EXPECT_EQ(TheLocaleInfo().localeName, used);
  }
  LoadLocaleInfoFor("C.UTF-8");
  EXPECT_EQ(TheLocaleInfo().decimalSeparator, u'.');
  EXPECT_EQ(TheLocaleInfo().shortDateFormat, u"M/d/yy");
}

// Sets the locale variables for one test and puts the previous values back.
class LocaleEnvironmentTest : public LocaleTest {
 protected:
  // Listed from the highest precedence to the lowest. saved_ uses the same indexes, so the two
  // arrays must keep the same length.
  static constexpr std::array<const char*, 4> kVariables = {"KAVELCALC_LOCALE", "LC_ALL",
                                                            "LC_NUMERIC", "LANG"};

  // Clears all four variables, so the settings of the shell that runs the tests cannot decide a
  // result.
  void SetUp() override {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      const char* value = std::getenv(kVariables[i]);
      // Keeps a copy, since the pointer from getenv may not outlive the unsetenv below. nullopt
      // means the variable was not set, which is different from set to an empty string; TearDown
      // needs that difference.
      saved_[i] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(kVariables[i]);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (saved_[i]) {
        // The last argument, 1, makes setenv replace a value that the test has set.
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    // This override replaces the base TearDown, so the return to en_US has to be called
    // explicitly.
    LocaleTest::TearDown();
  }

 private:
  std::array<std::optional<std::string>, 4> saved_;
};

// Variables are added from the lowest precedence to the highest and none is removed, so each step
// shows the new one winning over those already set: fr_FR in LC_NUMERIC beats ja_JP in LANG.
TEST_F(LocaleEnvironmentTest, TakesTheFirstVariableThatIsSet) {
  setenv("LANG", "ja_JP.UTF-8", 1);
  LoadLocaleInfo();
  EXPECT_EQ(TheLocaleInfo().localeName, "ja_JP");

  setenv("LC_NUMERIC", "fr_FR", 1);
  LoadLocaleInfo();
  EXPECT_EQ(TheLocaleInfo().localeName, "fr_FR");

  setenv("LC_ALL", "C", 1);
  LoadLocaleInfo();
  // LC_ALL=C counts as a choice: it gives en_US and does not fall through to fr_FR in LC_NUMERIC.
  EXPECT_EQ(TheLocaleInfo().localeName, "en_US");

  setenv("KAVELCALC_LOCALE", "de_DE", 1);
  LoadLocaleInfo();
  EXPECT_EQ(TheLocaleInfo().localeName, "de_DE");
  EXPECT_EQ(TheLocaleInfo().listSeparator, u';');
}

TEST_F(LocaleEnvironmentTest, NoVariableMeansEnUs) {
  // Starts from de_DE, so en_US can only come from the LoadLocaleInfo call with no variable set.
  LoadLocaleInfoFor("de_DE");
  LoadLocaleInfo();
  EXPECT_EQ(TheLocaleInfo().localeName, "en_US");
}

TEST(LocaleCharacterTest, ClassifiesBeyondAscii) {
  struct Case {
    char16_t c;
    bool space;
    bool letter;
    bool digit;
  };
  // No character is in more than one class. The no-break and ideographic spaces are spaces and the
  // Arabic-Indic three is a digit, but the fraction ½ is in no class.
  const Case cases[] = {
      {u' ', true, false, false},      {u'\t', true, false, false},
      {u'\u00A0', true, false, false}, {u'\u3000', true, false, false},
      {u'a', false, true, false},      {u'\u00E9', false, true, false},
      {u'\u4E00', false, true, false}, {u'7', false, false, true},
      {u'\u0663', false, false, true}, {u'\u00BD', false, false, false},
      {u'_', false, false, false},     {u'\0', false, false, false},
  };
  for (const Case& test : cases) {
    // Traced as a number, for example 160 for U+00A0, because a tab or a zero character would not
    // be readable.
    SCOPED_TRACE(static_cast<int>(test.c));
    EXPECT_EQ(IsSpace(test.c), test.space);
    EXPECT_EQ(IsLetter(test.c), test.letter);
    EXPECT_EQ(IsDigit(test.c), test.digit);
  }
}

TEST(LocaleCharacterTest, MapsSingleCharactersByTheirSimpleCasePairs) {
  EXPECT_EQ(ToUpperChar(u'a'), u'A');
  EXPECT_EQ(ToLowerChar(u'\u00C4'), u'\u00E4');
  EXPECT_EQ(ToUpperChar(u'\u03C9'), u'\u03A9');
  // No single-character capital: the character stays.
  EXPECT_EQ(ToUpperChar(u'\u00DF'), u'\u00DF');
  EXPECT_EQ(ToLowerChar(u'1'), u'1');
  // A lone surrogate is not a character and maps to itself.
  EXPECT_EQ(ToUpperChar(u'\xD801'), u'\xD801');
}

TEST_F(LocaleTest, MapsWholeTextsIncludingLengthChangesAndTheLocalesRules) {
  EXPECT_EQ(ToUpperText(u"Straße"), u"STRASSE");
  EXPECT_EQ(ToLowerText(u"ÄRGER Ist"), u"ärger ist");
  EXPECT_EQ(ToUpperText(u""), u"");
  EXPECT_EQ(ToLowerText(u"I"), u"i");
  LoadLocaleInfoFor("tr_TR");
  EXPECT_EQ(ToLowerText(u"I"), u"\u0131");
  EXPECT_EQ(ToUpperText(u"i"), u"\u0130");
}

TEST(LocaleCharacterTest, ComparesIgnoringCaseWithASign) {
  struct Case {
    std::u16string_view a;
    std::u16string_view b;
    int sign;
  };
  // A text that is the beginning of the other sorts first, as ab does before AbC. Straße equals
  // STRASSE although they have 6 and 7 characters, so a comparison character by character would
  // not be enough.
  const Case cases[] = {
      {u"Sum", u"SUM", 0},     {u"abc", u"abd", -1},
      {u"b", u"A", 1},         {u"ab", u"AbC", -1},
      {u"", u"", 0},           {u"", u"a", -1},
      {u"Ärger", u"äRGER", 0}, {u"Straße", u"STRASSE", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.a.begin(), test.a.end()));
    EXPECT_EQ(CompareIgnoringCase(test.a, test.b), test.sign);
    EXPECT_EQ(CompareIgnoringCase(test.b, test.a), -test.sign);
  }
  // Views need not be zero-terminated.
  const std::u16string_view longer = u"SUMIF";
  EXPECT_EQ(CompareIgnoringCase(longer.substr(0, 3), u"sum"), 0);
}

CalendarFields Fields(int year, int month, int day, int hour, int minute, int second) {
  CalendarFields fields;
  fields.year = static_cast<std::uint16_t>(year);
  fields.month = static_cast<std::uint16_t>(month);
  fields.day = static_cast<std::uint16_t>(day);
  fields.hour = static_cast<std::uint16_t>(hour);
  fields.minute = static_cast<std::uint16_t>(minute);
  fields.second = static_cast<std::uint16_t>(second);
  return fields;
}

TEST(LocaleFormatTest, FillsTheFormatLettersAndKeepsTheRest) {
  struct Case {
    std::u16string_view format;
    CalendarFields fields;
    std::u16string_view text;
  };
  // The length of a run picks the form: for January M gives 1, MM 01, MMM Jan and MMMM January. yy
  // keeps the last two digits, so the year 100 gives 00, and yyyy pads 987 to 0987. H counts to
  // 23, while h turns 0 into 12 and 13 into 1.
  const Case cases[] = {
      {u"M/d/yy", Fields(2006, 1, 1, 0, 0, 0), u"1/1/06"},
      {u"d.M.yy", Fields(2006, 12, 31, 0, 0, 0), u"31.12.06"},
      {u"yy/M/d", Fields(100, 2, 3, 0, 0, 0), u"00/2/3"},
      {u"MM/dd/yyyy", Fields(987, 1, 9, 0, 0, 0), u"01/09/0987"},
      {u"H:mm:ss", Fields(2006, 1, 1, 18, 0, 0), u"18:00:00"},
      {u"HH:m:s", Fields(2006, 1, 1, 7, 5, 9), u"07:5:9"},
      {u"h:mm tt", Fields(2006, 1, 1, 0, 30, 0), u"12:30 AM"},
      {u"hh:mm tt", Fields(2006, 1, 1, 13, 30, 0), u"01:30 PM"},
      {u"h tt", Fields(2006, 1, 1, 12, 0, 0), u"12 PM"},
      // The names of months and days from the locale.
      {u"ddd d MMM yy", Fields(2006, 1, 1, 0, 0, 0), u"Sun 1 Jan 06"},
      {u"dddd, MMMM d", Fields(2006, 12, 31, 0, 0, 0), u"Sunday, December 31"},
      // Runs that are not fields stay as written, as does every other character.
      {u"MMMMM yyy dddddd t '-' x", Fields(2006, 1, 1, 0, 0, 0), u"MMMMM yyy dddddd t '-' x"},
      {u"", Fields(2006, 1, 1, 0, 0, 0), u""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.format.begin(), test.format.end()));
    EXPECT_EQ(FormatCalendarFields(test.format, test.fields), test.text);
  }
}

TEST_F(LocaleTest, TheDesignatorComesFromTheLocale) {
  LoadLocaleInfoFor("ja_JP");
  EXPECT_EQ(FormatCalendarFields(u"tt h:mm", Fields(2006, 1, 1, 15, 4, 0)), u"午後 3:04");
}

}  // namespace
}  // namespace kavel
