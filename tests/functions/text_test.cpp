// The text functions run from formula text: slicing by code units, letter case, replacing and
// finding, conversions, Fixed in two locales, and texts released by every evaluator.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/locale.h"
#include "engine/pools.h"
#include "engine/value_cell.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

// Runs text formulas and checks both the kind and the shown text of their results, so a number and
// a text that look alike are told apart. Most tests hand a table of formulas to
// ExpectTypedDisplays; those about shared texts and length limits first add variables holding
// prepared texts, or build long formulas piece by piece. The tests together fix how counts are
// converted, which error wins, where the length limits lie, and that joins and failed calls
// neither alter nor leak pooled texts.
constexpr ValueType kText = ValueType::Text;
constexpr ValueType kNumber = ValueType::Number;
constexpr ValueType kLogical = ValueType::Logical;
constexpr ValueType kError = ValueType::Error;

// Formulas run in a calculator with one variable, blank, that holds an Empty cell.
class TextFunctionsTest : public testing::FormulaTest {
 protected:
  // This override replaces the base SetUp, so the base must be called here, before the variable is
  // added to what it prepares.
  void SetUp() override {
    FormulaTest::SetUp();
    AddVariable(u"blank");
  }
};

// A count just under a whole number is taken as that number: 1.99999 gives two units. Counts past
// the end are cut to what is there, and a Mid start past the end gives an empty text, not an
// error. The count 2147483647 with start 2 checks that start plus count does not overflow an int.
// Len measures the text a value converts to, so 12.5 has 4 units.
TEST_F(TextFunctionsTest, SlicesByCodeUnits) {
  ExpectTypedDisplays({
      {u"=Left(\"abc\")", kText, u"a"},
      {u"=Left(\"abc\",5)", kText, u"abc"},
      {u"=Left(\"abc\",0)", kText, u""},
      {u"=Left(\"abc\",1.99999)", kText, u"ab"},
      {u"=Left(\"abc\",-1)", kError, u"!!Val"},
      {u"=Right(\"abcdef\",2)", kText, u"ef"},
      {u"=Right(\"abc\")", kText, u"c"},
      {u"=Right(\"abc\",10)", kText, u"abc"},
      {u"=Right(\"abc\",-1)", kError, u"!!Val"},
      {u"=Mid(\"abcdef\",3,2)", kText, u"cd"},
      {u"=Mid(\"abc\",3,5)", kText, u"c"},
      {u"=Mid(\"abc\",4,1)", kText, u""},
      {u"=Mid(\"abc\",9,1)", kText, u""},
      {u"=Mid(\"abc\",2,0)", kText, u""},
      {u"=Mid(\"abc\",2,2147483647)", kText, u"bc"},
      {u"=Mid(\"abc\",0,1)", kError, u"!!Val"},
      {u"=Mid(\"abc\",1,-1)", kError, u"!!Val"},
      {u"=Len(12.5)", kNumber, u"4"},
      {u"=Len(blank)", kNumber, u"0"},
      {u"=Len(TRUE)", kNumber, u"4"},
      {u"=Len(\"\xD83D\xDE00\")", kNumber, u"2"},  // a surrogate pair is two units
  });
}

// A text is refused as a count even when it spells a number, while the logical TRUE counts as 1.
TEST_F(TextFunctionsTest, CountsAreIntegersNotTexts) {
  ExpectTypedDisplays({
      {u"=Left(\"abc\",\"2\")", kError, u"!!Val"},
      {u"=Mid(\"abc\",\"1\",1)", kError, u"!!Val"},
      {u"=Rept(\"a\",\"3\")", kError, u"!!Val"},
      {u"=Find(\"b\",\"abc\",\"1\")", kError, u"!!Val"},
      {u"=Left(\"abc\",TRUE)", kText, u"a"},
  });
}

// In Proper a letter after a space, tab or digit is capitalized, hence "1St", but a letter after a
// hyphen is not, hence "Mary-ann". Exact compares converted texts, so the number 1 equals "1".
TEST_F(TextFunctionsTest, ComparesAndMapsLetterCase) {
  ExpectTypedDisplays({
      {u"=Exact(\"Abc\",\"abc\")", kLogical, u"false"},
      {u"=Exact(\"abc\",\"abc\")", kLogical, u"true"},
      {u"=Exact(\"ab\",\"abc\")", kLogical, u"false"},
      {u"=Exact(1,\"1\")", kLogical, u"true"},
      {u"=Lower(\"AbC \xC4\")", kText, u"abc \xE4"},
      {u"=Upper(\"aBc \xE4\")", kText, u"ABC \xC4"},
      {u"=Upper(TRUE)", kText, u"TRUE"},
      {u"=Proper(\"hello WORLD\")", kText, u"Hello World"},
      {u"=Proper(\"mary-ann smith\")", kText, u"Mary-ann Smith"},
      {u"=Proper(\"1st\")", kText, u"1St"},
      {u"=Proper(\"  \xE9t\xE9 x\")", kText, u"  \xC9t\xE9 X"},
      {u"=Proper(\"a\"&Char(9)&\"b\")", kText, u"A\tB"},
  });
}

// Replace truncates its position: 2.9 means 2 and gives "aXc", where rounding to 3 would give
// "abX". The count -0.5 is an error although it truncates to 0, so the sign is tested on the
// untruncated value. Without an occurrence number Substitute changes only the first match. Matches
// may overlap: the second "aa" in "aaa" starts at its second unit, leaving "aX". An empty search
// text matches before each unit and at the end, so "abc" has four matches and no fifth.
TEST_F(TextFunctionsTest, ReplacesByPositionAndByOccurrence) {
  ExpectTypedDisplays({
      {u"=Replace(\"abcdef\",2,3,\"X\")", kText, u"aXef"},
      {u"=Replace(\"abc\",10,1,\"X\")", kText, u"abcX"},
      {u"=Replace(\"abc\",2.9,1,\"X\")", kText, u"aXc"},
      {u"=Replace(\"abc\",1,0,\"X\")", kText, u"Xabc"},
      {u"=Replace(\"abc\",2,1e300,\"X\")", kText, u"aX"},
      {u"=Replace(\"abc\",1e300,1,\"X\")", kText, u"abcX"},
      {u"=Replace(\"abc\",0.5,1,\"X\")", kError, u"!!Val"},
      {u"=Replace(\"abc\",1,-0.5,\"X\")", kError, u"!!Val"},
      {u"=Substitute(\"a-b-c\",\"-\",\"+\")", kText, u"a+b-c"},
      {u"=Substitute(\"a-b-c\",\"-\",\"+\",2)", kText, u"a-b+c"},
      {u"=Substitute(\"a-b-c\",\"-\",\"+\",3)", kText, u"a-b-c"},
      {u"=Substitute(\"aaa\",\"aa\",\"X\",2)", kText, u"aX"},
      {u"=Substitute(\"aAa\",\"a\",\"X\",2)", kText, u"aAX"},
      {u"=Substitute(\"abc\",\"\",\"X\")", kText, u"Xabc"},
      {u"=Substitute(\"abc\",\"\",\"X\",4)", kText, u"abcX"},
      {u"=Substitute(\"abc\",\"\",\"X\",5)", kText, u"abc"},
      {u"=Substitute(\"abc\",\"b\",\"X\",0)", kError, u"!!Val"},
  });
}

// The position found counts from the beginning of the text, not from the start argument: searching
// "abcb" from 3 finds "b" at 4. An empty search text is found at the start itself, but only up to
// the last unit, so 4 is an error for "abc".
TEST_F(TextFunctionsTest, FindsCaseSensitivelyFromStart) {
  ExpectTypedDisplays({
      {u"=Find(\"b\",\"abcb\")", kNumber, u"2"},
      {u"=Find(\"b\",\"abcb\",3)", kNumber, u"4"},
      {u"=Find(\"cb\",\"abcb\",3)", kNumber, u"3"},
      {u"=Find(\"B\",\"abc\")", kError, u"!!Val"},
      {u"=Find(\"\",\"abc\",2)", kNumber, u"2"},
      {u"=Find(\"\",\"abc\",3)", kNumber, u"3"},
      {u"=Find(\"\",\"abc\",4)", kError, u"!!Val"},
      {u"=Find(\"a\",\"\")", kError, u"!!Val"},
      {u"=Find(\"a\",\"abc\",0)", kError, u"!!Val"},
      {u"=Find(\"a\",\"abc\",2)", kError, u"!!Val"},
  });
}

// A count too large for the 999 units is lowered to the whole copies that fit: "ab" fits 499 times
// and gives 998 units, "abc" fits 333 times and gives 999. With 2147483647 copies the full length
// would exceed an int.
TEST_F(TextFunctionsTest, ReptStaysWithinItsCapacity) {
  ExpectTypedDisplays({
      {u"=Rept(\"ab\",3)", kText, u"ababab"},
      {u"=Len(Rept(\"ab\",1000))", kNumber, u"998"},
      {u"=Len(Rept(\"abc\",2147483647))", kNumber, u"999"},
      {u"=Len(Rept(\"a\",999))", kNumber, u"999"},
      {u"=Len(Rept(Rept(\"x\",999),2))", kNumber, u"999"},
      {u"=Rept(\"abc\",0)", kText, u""},
      {u"=Rept(\"\",5)", kText, u""},
      {u"=Rept(\"a\",-1)", kError, u"!!Val"},
  });
}

// Char truncates, so 65.7 is 65 and 0.5 becomes the refused 0. Value converts the logical TRUE to
// 1 and a date to its serial number, but refuses texts that spell a logical or a date.
TEST_F(TextFunctionsTest, ConvertsBetweenCodesTextsAndNumbers) {
  ExpectTypedDisplays({
      {u"=Code(\"A\")", kNumber, u"65"},
      {u"=Code(\"\xFFFF\")", kNumber, u"65535"},
      {u"=Code(\"\")", kError, u"!!Val"},
      {u"=Code(blank)", kError, u"!!Val"},
      {u"=Char(65)", kText, u"A"},
      {u"=Char(65.7)", kText, u"A"},
      {u"=Code(Char(8364))", kNumber, u"8364"},
      {u"=Char(0.5)", kError, u"!!Val"},
      {u"=Char(65535)", kText, u"\xFFFF"},
      {u"=Char(65536)", kError, u"!!Val"},  // no longer a code unit
      {u"=Char(\"x\")", kError, u"!!Val"},
      {u"=Value(\"12\")", kNumber, u"12"},
      {u"=Value(\" -1.5e3 \")", kNumber, u"-1500"},
      {u"=Value(\"abc\")", kError, u"!!Val"},
      {u"=Value(\"1/2/2006\")", kError, u"!!Val"},
      {u"=Value(\"TRUE\")", kError, u"!!Val"},
      {u"=Value(TRUE)", kNumber, u"1"},
      {u"=Value(blank)", kNumber, u"0"},
      {u"=Value(Date(2006,1,1))", kNumber, u"38718"},
  });
}

// Trim touches spaces only. The space after the tab survives because the tab separates it from the
// other space, leaving each a run of one.
TEST_F(TextFunctionsTest, TrimsSpacesAndCleansControlCharacters) {
  ExpectTypedDisplays({
      {u"=Trim(\"  a   b  \")", kText, u"a b"},
      {u"=Trim(\"   \")", kText, u""},
      {u"=Trim(\" a\"&Char(9)&\" b\")", kText, u"a\t b"},
      {u"=Clean(\"a\"&Char(9)&\"b\"&Char(10)&\"c\"&Char(31)&Char(32))", kText, u"abc "},
  });
}

// Digits default to 2, are truncated toward zero and are capped at 9. Thus -1.9 means -1 and turns
// 12345 into 12,350, where -2 would give 12,300. The length 422 is the longest layout tried: 309
// whole digits, 102 commas, a minus sign, a point and 9 decimals.
TEST_F(TextFunctionsTest, FixedRoundsAndGroupsInEnglish) {
  ExpectTypedDisplays({
      {u"=Fixed(1234.567)", kText, u"1,234.57"},
      {u"=Fixed(1234.567,1,TRUE)", kText, u"1234.6"},
      {u"=Fixed(-1234567,0)", kText, u"-1,234,567"},
      {u"=Fixed(-1234567.891,2,FALSE)", kText, u"-1,234,567.89"},
      {u"=Fixed(1250,-2)", kText, u"1,300"},
      {u"=Fixed(-1250,-2)", kText, u"-1,300"},
      {u"=Fixed(12345,-1.9)", kText, u"12,350"},
      {u"=Fixed(1234.5,-5)", kText, u"0"},
      {u"=Fixed(1.5,12)", kText, u"1.500000000"},
      {u"=Fixed(100,2.9)", kText, u"100.00"},
      {u"=Fixed(999.999)", kText, u"1,000.00"},
      {u"=Fixed(123,0)", kText, u"123"},
      {u"=Fixed(12,-400)", kText, u"0"},
      {u"=Fixed(1e300,-400)", kText, u"0"},
      {u"=Len(Fixed(-1.7e308,9))", kNumber, u"422"},
      {u"=Fixed(1e308*10)", kError, u"!!Num"},  // an infinite number has no digits
      {u"=Fixed(\"abc\")", kError, u"!!Val"},
      {u"=Fixed(1,\"x\")", kError, u"!!Val"},
  });
}

// The number is rounded as shown, halves away from zero: the binary value beneath 1.005 made it
// 1.00, and a tie went to the even neighbour (2.5 gave 2). A rounding beyond the doubles' range
// has no digits either (it showed "inf").
TEST_F(TextFunctionsTest, FixedRoundsTheNumberAsShown) {
  // A negative number that rounds to zero loses its sign, so -0.004 shows "0.00". Rounding 1.7e308
  // to a unit of 1e308 would give 2e308, above the largest double of about 1.8e308, hence !!Num.
  ExpectTypedDisplays({
      {u"=Fixed(1.005,2)", kText, u"1.01"},
      {u"=Fixed(2.675,2)", kText, u"2.68"},
      {u"=Fixed(2.5,0)", kText, u"3"},
      {u"=Fixed(-2.5,0)", kText, u"-3"},
      {u"=Fixed(0.1+0.2,17)", kText, u"0.300000000"},
      {u"=Fixed(-0.004)", kText, u"0.00"},
      {u"=Fixed(1249.99999999999,-2)", kText, u"1,300"},  // within 1e-11 of a half: up
      {u"=Fixed(1.7e308,-308)", kError, u"!!Num"},
  });
}

TEST_F(TextFunctionsTest, FixedFollowsTheLocaleSeparators) {
  // Loaded before the formulas are read, because the locale also changes their syntax: the comma
  // becomes the decimal separator and the semicolon separates arguments. Fixed(1234,567) therefore
  // has one argument, 1234.567.
  LoadLocaleInfoFor("de_DE");
  ExpectTypedDisplays({
      {u"=Fixed(1234,567)", kText, u"1.234,57"},
      {u"=Fixed(1234,567;1;TRUE)", kText, u"1234,6"},
      {u"=Fixed(-1234567;0)", kText, u"-1.234.567"},
      {u"=Fixed(0,5;3)", kText, u"0,500"},
  });
}

// With several errors Concatenate gives the last one: !!NA followed later by 1/0 yields !!Div0.
// The thirty numbers make 9 single digits and 21 pairs, 9 + 42 = 51 units.
TEST_F(TextFunctionsTest, ConcatenatesInArgumentOrder) {
  ExpectTypedDisplays({
      {u"=Concatenate(\"a\",1,TRUE)", kText, u"a1true"},
      {u"=Concatenate(\"x\")", kText, u"x"},
      {u"=Concatenate(blank,\"b\",blank)", kText, u"b"},
      {u"=Concatenate(!!NA,\"x\",1/0)", kError, u"!!Div0"},
      {u"=Concatenate(!!NA,\"x\")", kError, u"!!NA"},
      {u"=Len(Concatenate(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,"
       u"21,22,23,24,25,26,27,28,29,30))",
       kNumber, u"51"},
  });
}

// Here the leftmost error wins, unlike in Concatenate. Errors in optional arguments count too,
// such as the occurrence in Substitute and the flag in Fixed.
TEST_F(TextFunctionsTest, ErrorArgumentsBecomeTheResult) {
  ExpectTypedDisplays({
      {u"=Len(1/0)", kError, u"!!Div0"},
      {u"=Left(!!NA,1/0)", kError, u"!!NA"},
      {u"=Mid(\"abc\",!!NA,1/0)", kError, u"!!NA"},
      {u"=Replace(1/0,1,1,!!NA)", kError, u"!!Div0"},
      {u"=Substitute(\"a\",\"a\",\"b\",!!NA)", kError, u"!!NA"},
      {u"=Exact(!!Ref,!!NA)", kError, u"!!Ref"},
      {u"=Fixed(1,2,!!NA)", kError, u"!!NA"},
      {u"=Upper(!!NA)&\"x\"", kError, u"!!NA"},
  });
}

// No text value is longer than 65535 units: a result that would be is !!Val, one unit below
// stands. Rept stays within its own 999 units.
TEST_F(TextFunctionsTest, ResultsLongerThanATextCanBeAreErrorValues) {
  ValueCell longText;
  // 65534 units leave room for exactly one more, so adding "b" reaches the limit and adding "bc"
  // passes it.
  MakeText(longText, std::u16string(65534, u'a'));
  AddVariable(u"long", longText);
  ValueCell sharps;
  // Uppercasing doubles this text to 65536 units, one too many. Its first 32767 units double to
  // 65534, and the added "x" brings them to exactly 65535.
  MakeText(sharps, std::u16string(32768, u'\u00DF'));
  AddVariable(u"sharps", sharps);
  ExpectTypedDisplays({
      {u"=Len(long&\"b\")", kNumber, u"65535"},
      {u"=long&\"bc\"", kError, u"!!Val"},
      {u"=\"bc\"&long", kError, u"!!Val"},
      {u"=Len(Concatenate(long,\"b\"))", kNumber, u"65535"},
      {u"=Concatenate(long,\"b\",\"c\")", kError, u"!!Val"},
      {u"=Len(Rept(long,2))", kNumber, u"0"},
      {u"=Len(Rept(\"ab\",2147483647))", kNumber, u"998"},
      {u"=Len(Replace(long,1,0,\"b\"))", kNumber, u"65535"},
      {u"=Replace(long,1,0,\"bc\")", kError, u"!!Val"},
      {u"=Len(Substitute(long,\"a\",\"bc\"))", kNumber, u"65535"},
      {u"=Substitute(long,\"a\",\"bcd\")", kError, u"!!Val"},
      {u"=Len(Upper(Left(sharps,32767)&\"x\"))", kNumber, u"65535"},
      {u"=Upper(sharps)", kError, u"!!Val"},  // each sharp s becomes SS
      {u"=IsError(long&long)", kLogical, u"true"},
  });
}

// A join grows its left operand in place only when nothing else holds that text: a variable's
// text, a literal and an earlier join's result read again stay as they were.
TEST_F(TextFunctionsTest, JoinsLeaveTheTextsTheyReadUnchanged) {
  ValueCell word;
  MakeText(word, u"ab");
  AddVariable(u"word", word);
  // The formulas share one variable, so a join that grew its text in place would spoil the rows
  // after it; the last row reads the variable once more.
  ExpectTypedDisplays({
      {u"=word&\"c\"", kText, u"abc"},
      {u"=word&word&word", kText, u"ababab"},
      {u"=(word&\"c\")&(word&\"d\")", kText, u"abcabd"},
      {u"=Concatenate(word,word,word)", kText, u"ababab"},
      {u"=Concatenate(word&\"c\",word,\"d\")", kText, u"abcabd"},
      {u"=Concatenate(Concatenate(word,\"1\"),Concatenate(word,\"2\"))", kText, u"ab1ab2"},
      {u"=Concatenate(\"x\")&\"y\"", kText, u"xy"},
      {u"=\"\"&\"\"&word", kText, u"ab"},
      {u"=word&\"\"&\"\"", kText, u"ab"},
      {u"=Len(word&1&TRUE&blank)", kNumber, u"7"},
      {u"=word", kText, u"ab"},
  });
  // One compiled record is run twice, so the second run begins with the first result still stored
  // in it. Appending to that old text would give something longer than "abz".
  FormulaRecord* joined = Compile(u"=word&\"z\"");
  ASSERT_NE(joined, nullptr);
  RunFormula(*joined);
  RunFormula(*joined);  // the first result's text, now released, is not the left operand
  EXPECT_EQ(TextOf(joined->result), u"abz");
  EXPECT_EQ(TextOf(word), u"ab");
}

// Long chains of joins, left to right and nested, give the whole text; the limit stands at
// exactly 65535 units however the chain reaches it.
TEST_F(TextFunctionsTest, LongChainsOfJoinsGiveTheWholeText) {
  std::u16string chain = u"=\"<\"";
  std::u16string expected = u"<";
  for (int join = 0; join < 5000; ++join) {
    // Pieces of two lengths make the text grow unevenly. 715 of the 5000 joins add three units and
    // 4285 add one, so with the leading "<" the result has 6431 units.
    const std::u16string piece = join % 7 == 0 ? u"xyz" : u"a";
    chain += u"&\"" + piece + u"\"";
    expected += piece;
  }
  ValueCell result = Run(chain);
  ASSERT_EQ(result.type, kText);
  EXPECT_EQ(TextOf(result), expected);

  std::u16string nested = u"\"0\"";
  std::u16string nestedExpected = u"0";
  for (int depth = 1; depth <= 40; ++depth) {
    // Each level wraps the previous call as its first argument, so the inner result is the left
    // part of the next join. The string carries no "=" until it is run, since only the whole
    // formula may begin with one.
    nested = u"Concatenate(" + nested + u",\"-" + std::u16string(depth, u'n') + u"\")";
    nestedExpected += u"-" + std::u16string(depth, u'n');
  }
  result = Run(u"=" + nested);
  ASSERT_EQ(result.type, kText);
  EXPECT_EQ(TextOf(result), nestedExpected);

  // One Rept call gives at most 999 units, so the limit has to be reached by joining 65 of them
  // and a last one of 600.
  std::u16string toLimit = u"=Rept(\"x\",999)";
  for (int join = 1; join < 65; ++join) toLimit += u"&Rept(\"x\",999)";
  toLimit += u"&Rept(\"y\",600)";  // 65 * 999 + 600 = 65535
  result = Run(toLimit);
  ASSERT_EQ(result.type, kText);
  EXPECT_EQ(TextOf(result), std::u16string(64935, u'x') + std::u16string(600, u'y'));
  // Without its "=" the chain can be placed inside other calls.
  const std::u16string body = toLimit.substr(1);
  // At the limit an empty text can still be joined, one more unit is an error, and a further join
  // keeps that error. Cutting the text to 65534 units makes room for "z" again.
  ExpectTypedDisplays({
      {toLimit + u"&\"z\"", kError, u"!!Val"},
      {toLimit + u"&\"z\"&\"w\"", kError, u"!!Val"},
      {u"=Len(" + body + u"&\"\")", kNumber, u"65535"},
      {u"=Len(Concatenate(" + body + u",\"\"))", kNumber, u"65535"},
      {u"=Concatenate(" + body + u",\"z\")", kError, u"!!Val"},
      {u"=Len(Left(" + body + u",65534)&\"z\")", kNumber, u"65535"},
  });
}

// Numbers given as texts become new pool items when popped, which a missing release would leak.
TEST_F(TextFunctionsTest, RepeatedRunsKeepTheStringPoolSteady) {
  // The first four formulas succeed and the last five end in an error after number arguments were
  // given as texts, so the early exits must release their texts as well as the normal path.
  const std::u16string_view formulas[] = {
      u"=Mid(123456,2,3)&Left(12)&Right(12)&Lower(1)&Upper(1)&Proper(1)",
      u"=Replace(123,1,1,4)&Substitute(111,1,2,2)&Rept(12,3)&Trim(1)&Clean(1)",
      u"=Find(2,123)+Len(123)+Code(1)+Exact(1,2)",
      u"=Concatenate(1,2,3)&Fixed(1234.5)",
      u"=Mid(123,0,1)",
      u"=Substitute(123,2,4,0)",
      u"=Concatenate(1,!!NA,2)",
      u"=Find(9,123)",
      u"=Left(12,-1)",
  };
  ExpectRepeatedRunsKeepTheStringPoolSteady(formulas);
}

}  // namespace
}  // namespace kavel
