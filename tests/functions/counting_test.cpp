// Count, CountA, T and IsRef on direct arguments, as spreadsheets treat them: numbers, dates,
// logical values, texts that do and do not read as numbers, an empty field and error values,
// in English and German regional settings (list separator "," or ";", decimal point or comma).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "engine/locale.h"
#include "engine/value_cell.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::TypedDisplayCase;

// The calculator has one variable, e, holding an empty value (an empty field).
class CountingTest : public testing::FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    AddVariable(u"e");
  }
};

TEST_F(CountingTest, CountTakesNumbersDatesLogicalsAndNumericTexts) {
  ExpectTypedDisplays({
      {u"=Count(1,2.5,-3)", ValueType::Number, u"3"},
      {u"=Count(Date(2006,1,2),Time(10,30,0))", ValueType::Number, u"2"},
      {u"=Count(TRUE,FALSE)", ValueType::Number, u"2"},
      {u"=Count(\"12\",\"1.5\",\" 12 \",\"1e3\")", ValueType::Number, u"4"},
      // Texts that read as something else, or as nothing.
      {u"=Count(\"1,5\",\"abc\",\"\",\"TRUE\",\"1/2/2006\")", ValueType::Number, u"0"},
      {u"=Count(e)", ValueType::Number, u"0"},
      // Errors are not numbers, and never the result.
      {u"=Count(NA(),1/0,1)", ValueType::Number, u"1"},
      {u"=Count(1,\"x\",TRUE,NA(),e,Date(2006,1,2),\"7\")", ValueType::Number, u"4"},
  });
}

TEST_F(CountingTest, CountAIgnoresOnlyEmptyFields) {
  ExpectTypedDisplays({
      {u"=CountA(1,\"abc\",TRUE,Date(2006,1,2))", ValueType::Number, u"4"},
      {u"=CountA(0,FALSE,\"\")", ValueType::Number, u"3"},  // the empty text is a value
      {u"=CountA(e)", ValueType::Number, u"0"},
      {u"=CountA(e,e,2)", ValueType::Number, u"1"},
      {u"=CountA(NA(),1/0)", ValueType::Number, u"2"},
  });
}

TEST_F(CountingTest, TPassesTextsAndErrorsOnly) {
  ExpectTypedDisplays({
      {u"=T(\"abc\")", ValueType::Text, u"abc"},
      {u"=T(\"12\")", ValueType::Text, u"12"},
      {u"=T(\"\")", ValueType::Text, u""},
      {u"=T(12)&\"|\"", ValueType::Text, u"|"},
      {u"=T(12)", ValueType::Text, u""},
      {u"=T(TRUE)", ValueType::Text, u""},
      {u"=T(Date(2006,1,2))", ValueType::Text, u""},
      {u"=T(e)", ValueType::Text, u""},
      {u"=T(NA())", ValueType::Error, u"!!NA"},
      {u"=T(1/0)", ValueType::Error, u"!!Div0"},
      {u"=T(\"a\"&\"b\")&\"c\"", ValueType::Text, u"abc"},
  });
}

TEST_F(CountingTest, IsRefIsFalseForEveryValue) {
  for (const std::u16string_view formula :
       {u"=IsRef(1)", u"=IsRef(\"a\")", u"=IsRef(TRUE)", u"=IsRef(Date(2006,1,2))", u"=IsRef(e)",
        u"=IsRef(NA())", u"=IsRef(1/0)"}) {
    SCOPED_TRACE(testing::Narrow(formula));
    const ValueCell result = Run(formula);
    ASSERT_EQ(result.type, ValueType::Logical);
    EXPECT_EQ(result.Int32(), 0);
  }
}

// With a decimal comma, "1,5" is the number and "1.5" is not; the list separator is ";".
TEST_F(CountingTest, GermanSettingsReadTheirOwnNumbers) {
  LoadLocaleInfoFor("de_DE");
  ExpectTypedDisplays({
      {u"=Count(1;2,5;TRUE;Date(2006;1;2))", ValueType::Number, u"4"},
      {u"=Count(\"1,5\";\" 12 \";\"1e3\")", ValueType::Number, u"3"},
      {u"=Count(\"1.5\";\"1.000\";\"abc\";\"\";e)", ValueType::Number, u"0"},
      {u"=Count(NA();1/0;\"2,25\")", ValueType::Number, u"1"},
      {u"=CountA(1;\"1.5\";FALSE;\"\";e;NA())", ValueType::Number, u"5"},
      {u"=T(\"1,5\")", ValueType::Text, u"1,5"},
      {u"=T(1,5)", ValueType::Text, u""},
      {u"=T(e)", ValueType::Text, u""},
      {u"=T(1/0)", ValueType::Error, u"!!Div0"},
      {u"=IsRef(\"1,5\")", ValueType::Logical, u"false"},
  });
}

// The texts the functions read or pass on are released: repeated runs reuse the pool's slots.
TEST_F(CountingTest, TextsAreReleased) {
  const std::u16string_view formulas[] = {u"=Count(\"12\",\"abc\")", u"=CountA(\"x\")",
                                          u"=T(\"abc\")", u"=T(\"a\"&\"b\")", u"=IsRef(\"a\")"};
  ExpectRepeatedRunsKeepTheStringPoolSteady(formulas);
}

}  // namespace
}  // namespace kavel
