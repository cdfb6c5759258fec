#include "formula/hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/error_slot.h"
#include "engine/locale.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::Narrow;

class HintsTest : public testing::FormulaTest {
 protected:
  // The hint for the compile error of the formula; the error stays pending as it was.
  std::u16string HintFor(std::u16string_view formula) {
    EXPECT_EQ(Compile(formula), nullptr) << Narrow(formula) << " compiles";
    const ErrorSlot error = TheErrorSlot();
    const std::u16string hint = CompileErrorHint(formula, error);
    EXPECT_EQ(TheErrorSlot().code, error.code);
    EXPECT_EQ(TheErrorSlot().position, error.position);
    ClearError();
    return hint;
  }
};

struct HintCase {
  std::u16string_view text;
  std::u16string_view hint;
};

TEST_F(HintsTest, ClosestNamesAreWithinThreeEditsAndHalfTheName) {
  const std::vector<std::u16string> names = {u"amount", u"Annual", u"freq", u"mount", u"x"};
  const struct {
    std::u16string_view typed;
    std::vector<std::u16string> closest;
  } cases[] = {
      {u"amonut", {u"amount"}},   // two letters swapped: one edit
      {u"AMOUNTS", {u"amount"}},  // letter case ignored
      {u"ammount", {u"amount"}},  // amount is one edit away, mount two
      {u"aount", {u"amount", u"mount"}},
      {u"frequency", {}},  // five edits
      {u"y", {u"x"}},
      {u"zz", {}},      // two edits, but half of two letters is one
      {u"annual", {}},  // the name itself is no suggestion
  };
  for (const auto& c : cases) EXPECT_EQ(ClosestNames(c.typed, names), c.closest) << Narrow(c.typed);
  EXPECT_EQ(DidYouMean(u"aount", names), u"Did you mean amount or mount?");
  EXPECT_EQ(DidYouMean(u"qqq", names), u"");
}

TEST_F(HintsTest, AnUnknownNameSuggestsTheFieldsOrTheFunctionsCloseToIt) {
  AddVariable(u"amount");
  AddVariable(u"rate");
  CurrentVariables().entries.push_back({u"amounts", EmptyCell(), true});  // orphaned
  const HintCase cases[] = {
      {u"=-Pmt(rate/12,360,amonut)", u"Did you mean amount?"},
      {u"=Summ(1,2)", u"Did you mean Sum?"},
      {u"=rat*2", u"Did you mean rate?"},
      {u"=zzzz", u""},
  };
  for (const HintCase& c : cases) EXPECT_EQ(HintFor(c.text), c.hint) << Narrow(c.text);
}

// A date read where a division was meant, failing or not; in the formula's own words.
TEST_F(HintsTest, ADateOrTimeLiteralAtTheErrorSaysHowItWasRead) {
  AddVariable(u"freq");
  const HintCase cases[] = {
      {u"=5/100/freq", u"5/100/ is read as a date; write 5 / 100 / freq or (5/100)/freq"},
      {u"=2*5/100/12", u"5/100/12 is read as a date; write 5 / 100 / 12 or (5/100)/12"},
      {u"=5/10/freq", u"5/10/ is read as a date; write 5 / 10 / freq or (5/10)/freq"},
      {u"=5/10/(freq+1)", u"5/10/ is read as a date; write 5 / 10 / … or (5/10)/…"},
      {u"=1/2/3 4", u"1/2/3 is read as a date; write 1 / 2 / 3 or (1/2)/3"},
      {u"=12:75", u"12:75 is read as a time of day"},
      {u"=1/2/2006 25:00", u"1/2/2006 25:00 is read as a date and time"},
      // Not about a literal: nothing to add.
      {u"=1/2/2006+", u""},
      {u"=(5/100", u""},
  };
  for (const HintCase& c : cases) EXPECT_EQ(HintFor(c.text), c.hint) << Narrow(c.text);
}

// What the formula line's tooltip names: a function's name as the compiler reads it, a field of
// the same name not.
TEST_F(HintsTest, TheFunctionAtAPositionIsReadAsTheCompilerReadsIt) {
  AddVariable(u"sum");
  const std::u16string_view formula = u"=Sum(sum, 2) + Round (sum, 1) + x";
  const struct {
    std::size_t position;
    std::optional<FunctionNumber> function;
  } cases[] = {
      {1, FindFunction(u"Sum")}, {4, FindFunction(u"Sum")},    {5, std::nullopt},
      {7, std::nullopt},         {15, FindFunction(u"Round")}, {20, FindFunction(u"Round")},
      {21, std::nullopt},        {33, std::nullopt},           {0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FunctionAt(formula, c.position), c.function) << c.position;
  EXPECT_FALSE(ErrorPending());
}

TEST_F(HintsTest, GermanDatesAreNoDivisions) {
  LoadLocaleInfoFor("de_DE");
  EXPECT_EQ(HintFor(u"=5.100.2006"), u"5.100.2006 is read as a date");
}

TEST_F(HintsTest, ATypedDateWhereANumberWasExpectedSaysHowToDivide) {
  const HintCase cases[] = {
      {u"1/2/3", u"1/2/3 is read as a date; write =1 / 2 / 3 or =(1/2)/3"},
      {u" 12:30 ", u"12:30 is read as a time of day"},
      {u"5/100/12", u"5/100/12 is read as a date; write =5 / 100 / 12 or =(5/100)/12"},
      {u"=1/2/3*2", u"1/2/3 is read as a date; write 1 / 2 / 3 or (1/2)/3"},
      {u"abc", u""},
      {u"=Date(2006,1,2)", u""},
  };
  SetError(Message::NumberExpected);
  for (const HintCase& c : cases) EXPECT_EQ(DateValueHint(c.text), c.hint) << Narrow(c.text);
  EXPECT_EQ(TheErrorSlot().code, static_cast<std::int32_t>(Message::NumberExpected));
}

}  // namespace
}  // namespace kavel
