// The WebAssembly build's text services (tables made from ICU) against ICU itself, which the
// desktop build uses: every character, and random texts built from the characters where the
// rules have context or change the length. A failure after an ICU upgrade means the tables
// need making again (web/make_unicode_tables). The UTF-8 conversion both builds share is held to
// ICU's as well.
#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <array>
#include <random>
#include <string>

#include "engine/locale.h"
#include "engine/locale_data.h"
#include "engine/unicode_tables.h"
#include "engine/unicode_text.h"

namespace kavel {
namespace {

// ICU's own conversion, the yardstick for ToUtf8. A lone surrogate becomes U+FFFD. Three bytes for
// each UTF-16 unit are enough: one unit gives at most three, and a surrogate pair gives four for
// its two units. An error gives an empty string.
std::string IcuToUtf8(std::u16string_view text) {
  std::string out(text.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return out;
}

std::u16string IcuFromUtf8(std::string_view text) {
  // One unit for each byte is enough: a four-byte sequence gives two units, and a malformed
  // stretch of one or more bytes gives one U+FFFD.
  std::u16string out(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return out;
}

class UnicodeTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadLocaleInfoFor("en_US"); }
};

// Below 0x10000 the value is one unit, so a surrogate stays alone; above, it is a pair: 0x10400
// leaves 0x400, which gives 0xD801 and 0xDC00. Expects c to be at most 0x10FFFF, whose pair is
// 0xDBFF 0xDFFF.
std::u16string CodePointText(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
          static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

TEST_F(UnicodeTablesTest, ClassifyAndMapEveryCharacterAsIcuDoes) {
  // The counter is wider than a UTF-16 unit, since a char16_t would wrap from 0xFFFF to 0 and the
  // loop would not end. These functions take a single unit; characters beyond 0xFFFF are left to
  // the texts below.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    const auto unit = static_cast<char16_t>(c);
    SCOPED_TRACE(static_cast<unsigned>(c));
    ASSERT_EQ(tables::IsSpace(unit), IsSpace(unit));
    ASSERT_EQ(tables::IsLetter(unit), IsLetter(unit));
    ASSERT_EQ(tables::IsDigit(unit), IsDigit(unit));
    ASSERT_EQ(tables::ToLowerChar(unit), ToLowerChar(unit));
    ASSERT_EQ(tables::ToUpperChar(unit), ToUpperChar(unit));
  }
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const std::u16string text = CodePointText(c);
    SCOPED_TRACE(static_cast<unsigned>(c));
    ASSERT_EQ(tables::ToLowerText(text), ToLowerText(text));
    ASSERT_EQ(tables::ToUpperText(text), ToUpperText(text));
    ASSERT_EQ(tables::FoldCase(text), FoldCase(text));
  }
}

// Sigmas between cased, uncased and case-ignorable characters, length-changing mappings,
// surrogate pairs and lone surrogates, titlecase digraphs.
constexpr std::array<std::u16string_view, 24> kPieces = {
    u"Σ", u"σ", u"ς", u"Α", u"a", u"'", u".", u" ", u"\u0301", u"\u00AD", u"ß", u"ẞ",
    u"İ", u"ı", u"ŉ", u"ﬃ", u"ΐ", u"ǅ", u"1", u"\U00010400", u"\U00010428", u"\xD800", u"\xDC00",
    u"Ꭰ"};

// Joins up to seven pieces, or none for an empty text. Lone surrogates can land side by side:
// 0xD800 before 0xDC00 makes a valid pair, U+10000, while the other order leaves both alone.
std::u16string RandomText(std::mt19937_64& random) {
  std::u16string text;
  const std::size_t pieces = random() % 8;
  for (std::size_t i = 0; i < pieces; ++i) text += kPieces[random() % kPieces.size()];
  return text;
}

TEST_F(UnicodeTablesTest, MapAndCompareTextsAsIcuDoes) {
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937_64 random(21);
  for (int round = 0; round < 50000; ++round) {
    const std::u16string a = RandomText(random);
    const std::u16string b = RandomText(random);
    SCOPED_TRACE(ToUtf8(a) + " | " + ToUtf8(b));
    ASSERT_EQ(tables::ToLowerText(a), ToLowerText(a));
    ASSERT_EQ(tables::ToUpperText(a), ToUpperText(a));
    ASSERT_EQ(tables::FoldCase(a), FoldCase(a));
    ASSERT_EQ(tables::CompareIgnoringCase(a, b), CompareIgnoringCase(a, b));
    // Two random texts tend to differ early. Against its own upper case a text can agree much
    // further, over mappings such as ß to SS that change the length.
    ASSERT_EQ(tables::CompareIgnoringCase(a, ToUpperText(a)), CompareIgnoringCase(a, ToUpperText(a)));
  }
}

TEST_F(UnicodeTablesTest, ConvertUtf8AsIcuDoesMalformedBytesIncluded) {
  // Bytes around every boundary of the well-formed sequences.
  constexpr std::array<unsigned char, 20> kBytes = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                                     0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                                                     0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::mt19937_64 random(8);
  for (int round = 0; round < 50000; ++round) {
    std::string bytes;
    // Up to six bytes leave room for a whole four-byte sequence such as F0 90 80 80 with stray
    // bytes beside it, or for one cut short by the end.
    const std::size_t length = random() % 7;
    for (std::size_t i = 0; i < length; ++i)
      bytes += static_cast<char>(kBytes[random() % kBytes.size()]);
    SCOPED_TRACE(::testing::PrintToString(bytes));
    ASSERT_EQ(FromUtf8(bytes), IcuFromUtf8(bytes));
    const std::u16string text = RandomText(random);
    ASSERT_EQ(ToUtf8(text), IcuToUtf8(text));
  }
  // Into buffers that held a longer text before, as a table's rows reuse them.
  std::u16string wide = u"an earlier, longer row";
  std::string narrow = "an earlier, longer row";
  for (const std::string_view bytes : {"caf\xc3\xa9", "42", "\xff"}) {
    // The two-argument forms write into the caller's string and must drop what is left of the
    // longer text. The last case is one bad byte that becomes U+FFFD, and so three bytes on the
    // way back.
    FromUtf8(bytes, wide);
    EXPECT_EQ(wide, IcuFromUtf8(bytes));
    ToUtf8(wide, narrow);
    EXPECT_EQ(narrow, IcuToUtf8(wide));
  }
}

TEST(LocaleDataTest, SettingsSurviveTheirTextForm) {
  for (const char* name : {"en_US", "de_DE", "fi_FI", "ja_JP"}) {
    SCOPED_TRACE(name);
    LoadLocaleInfoFor(name);
    const LocaleInfo& loaded = TheLocaleInfo();
    const std::optional<LocaleInfo> read = LocaleInfoFromText(LocaleInfoToText(loaded));
    ASSERT_TRUE(read.has_value());
    // Compared field by field, so that a failure names the field; a field added to LocaleInfo
    // needs its own line here.
    EXPECT_EQ(read->localeName, loaded.localeName);
    EXPECT_EQ(read->decimalSeparator, loaded.decimalSeparator);
    EXPECT_EQ(read->cPoint, loaded.cPoint);
    EXPECT_EQ(read->listSeparator, loaded.listSeparator);
    EXPECT_EQ(read->thousandsSeparator, loaded.thousandsSeparator);
    EXPECT_EQ(read->dateSeparator, loaded.dateSeparator);
    EXPECT_EQ(read->timeSeparator, loaded.timeSeparator);
    EXPECT_EQ(read->dateOrder, loaded.dateOrder);
    EXPECT_EQ(read->amDesignator, loaded.amDesignator);
    EXPECT_EQ(read->pmDesignator, loaded.pmDesignator);
    EXPECT_EQ(read->shortDateFormat, loaded.shortDateFormat);
    EXPECT_EQ(read->timeFormat, loaded.timeFormat);
    EXPECT_EQ(read->monthNames, loaded.monthNames);
    EXPECT_EQ(read->shortMonthNames, loaded.shortMonthNames);
    EXPECT_EQ(read->dayNames, loaded.dayNames);
    EXPECT_EQ(read->shortDayNames, loaded.shortDayNames);
  }
  // Puts the shared locale back for later tests that load none themselves.
  LoadLocaleInfoFor("en_US");
}

TEST(LocaleDataTest, MalformedTextIsRefused) {
  const std::string good = LocaleInfoToText(LocaleInfo{});
  ASSERT_TRUE(LocaleInfoFromText(good).has_value());
  // Edits the first place where the searched text stands. If it is not there, find gives npos and
  // replace throws, so a changed text form cannot turn a case into a check of the unbroken text.
  const auto replaced = [&good](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  EXPECT_FALSE(LocaleInfoFromText(replaced("decimalSeparator=.", "decimalSeparator=..")));
  EXPECT_FALSE(LocaleInfoFromText(replaced("decimalSeparator=.", "decimalSeparator=")));
  EXPECT_FALSE(LocaleInfoFromText(replaced("dateOrder=0", "dateOrder=x")));
  EXPECT_FALSE(LocaleInfoFromText(replaced("timeFormat=", "unknown=1\ntimeFormat=")));
  EXPECT_FALSE(LocaleInfoFromText(replaced("listSeparator=,\n", "")));
  EXPECT_FALSE(LocaleInfoFromText("no equals sign"));
  // A list of names must have all its names.
  EXPECT_FALSE(LocaleInfoFromText(replaced("\\tSaturday\n", "\n")));
  EXPECT_FALSE(LocaleInfoFromText(replaced("\\tSaturday\n", "\\tSaturday\\tEighth\n")));
  // A designator with the characters the text form escapes.
  LocaleInfo odd;
  // The backslash stands before an m, so a reader that took it for an escape would lose it; a raw
  // newline would end the line early.
  odd.amDesignator = u"a\\m\tx\ny";
  EXPECT_EQ(LocaleInfoFromText(LocaleInfoToText(odd))->amDesignator, odd.amDesignator);
}

}  // namespace
}  // namespace kavel
