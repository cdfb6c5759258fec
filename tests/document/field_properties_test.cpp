// Field properties in calculator files: the record after the field's own, the version it needs,
// and what is refused.
#include "document/field_properties.h"

#include <gtest/gtest.h>

#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "formula/value_text.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using namespace testing_support;
using FieldPropertiesTest = DocumentTest;

// Every property set, the formulas with a text literal each and naming a later variable.
void SetEveryProperty(FieldProperties& properties) {
  // The quotes here belong to the format code itself, so the code carries a literal of its own
  // through the file, next to the ones inside the two formulas.
  properties.format.Set(u"#,##0.00 \"kg\"");
  properties.min = -2.5;
  properties.max = 1e6;
  properties.wholeNumber = true;
  properties.required = true;
  // The caller adds mass, unit and limit before it calls this helper, so both formulas name
  // variables that exist. ASSERT_TRUE leaves only this helper when it fails; the calling test runs
  // on.
  ASSERT_TRUE(properties.validWhen.Set(u"=mass<=limit&\"\"<>\"x\""));
  properties.invalidMessage = u"Too heavy";
  ASSERT_TRUE(properties.visibleWhen.Set(u"=unit=\"kg\""));
  properties.help = u"Net weight, without packaging";
}

// The input gets a full record, the combobox only a help text, and the computed field a condition
// and a format, so partly filled records are covered as well.
TEST_F(FieldPropertiesTest, EveryPropertySurvivesASaveAndALoadOnEveryKind) {
  InputField& mass = AddInput(u"mass", KindNumber);
  ComboField& unit = AddCombo(u"unit", u"kg||lb");
  ComputedField& limit = AddComputed(u"limit", u"=1000");
  SetEveryProperty(mass.properties);
  unit.properties.help = u"The unit of the mass";
  ASSERT_TRUE(limit.properties.visibleWhen.Set(u"=mass>0"));
  limit.properties.format.Set(u"0.0");
  ASSERT_TRUE(SaveCalculator(*calculator));
  const Bytes saved = ReadFileBytes(folder / "test.ca");
  // The two bytes at offsets 4 and 5 must read as a 16-bit 2 once a field has properties.
  EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 6), U16(2)) << "the header's version";

  // From here on the test goes through read, because mass, unit and limit are fields of the
  // calculator built above.
  Calculator& read = OpenCalculator(calculator, PathFor("test.ca"));
  ASSERT_FALSE(ErrorPending());
  const FieldProperties& properties = read.form->fields.at(0)->properties;
  EXPECT_EQ(properties.format.Code(), u"#,##0.00 \"kg\"");
  EXPECT_EQ(properties.min, -2.5);
  EXPECT_EQ(properties.max, 1e6);
  EXPECT_TRUE(properties.wholeNumber);
  EXPECT_TRUE(properties.required);
  EXPECT_EQ(properties.validWhen.Text().text, u"=mass<=limit&\"\"<>\"x\"");
  EXPECT_EQ(properties.invalidMessage, u"Too heavy");
  EXPECT_EQ(properties.visibleWhen.Text().text, u"=unit=\"kg\"");
  EXPECT_EQ(properties.help, u"Net weight, without packaging");
  EXPECT_EQ(read.form->fields.at(1)->properties.help, u"The unit of the mass");
  // A help text is not a rule, so a field with nothing else set must still answer false here.
  EXPECT_FALSE(read.form->fields.at(1)->properties.HasRules());
  EXPECT_EQ(read.form->fields.at(2)->properties.visibleWhen.Text().text, u"=mass>0");
  EXPECT_EQ(read.form->fields.at(2)->properties.format.Code(), u"0.0");
  ASSERT_TRUE(SaveCalculator(read));
  // Saving what was loaded must give the same bytes, which would also expose a property the checks
  // above do not compare.
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), saved);
}

// The layout of the record, byte by byte, for a field with a rule formula holding a literal.
TEST_F(FieldPropertiesTest, APropertiesRecordHasExactlyTheseBytes) {
  InputField& amount = AddInput(u"amount", KindNumber);
  amount.properties.min = 0;
  amount.properties.required = true;
  ASSERT_TRUE(amount.properties.visibleWhen.Set(u"=amount<>\"\""));
  amount.properties.help = u"Hi";
  ASSERT_TRUE(SaveCalculator(*calculator));
  // The whole file is compared, so a change to the header or to another record fails here too.
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), HexFixture("field_properties.hex", calculator->path));
}

// Without properties a calculator keeps the version and bytes of files before them, also once a
// property it had is cleared.
TEST_F(FieldPropertiesTest, AFieldWhosePropertiesAreClearedIsStoredAsBefore) {
  ComputedField& greeting = AddComputed(u"greeting", u"=\"Hi\"");
  greeting.title = u"Greeting:";
  Recalculate(*calculator);
  greeting.properties.help = u"Says hello";
  ASSERT_TRUE(greeting.properties.visibleWhen.Set(u"=1"));
  ASSERT_TRUE(SaveCalculator(*calculator));
  // This shows that the properties do reach the file. Without it the last comparison would also
  // pass if they were never written.
  EXPECT_NE(ReadFileBytes(folder / "test.ca"), HexFixture("text_literal.hex", calculator->path));
  greeting.properties.help.clear();
  greeting.properties.visibleWhen.Clear();
  EXPECT_FALSE(greeting.properties.Any());
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), HexFixture("text_literal.hex", calculator->path));
}

// Holds() has three answers. An unset formula and a lone "=" hold; a number holds unless it is 0,
// so -0.5 and a date do; an empty variable does not. An error value or a text, even "TRUE", gives
// nullopt.
TEST_F(FieldPropertiesTest, AFieldFormulaCountsNumbersAndLogicalsAsConditionsOnly) {
  AddInput(u"x").EditText(u"'text");
  AddInput(u"empty");
  // The typed text waits in its field until this commit. Without it x would still be empty, and =x
  // would answer false as =empty does, not nullopt.
  CommitInputs(TheForm());
  const struct {
    std::u16string_view formula;
    std::optional<bool> holds;
  } cases[] = {
      {u"", true},         {u"=", true},         {u"=1<2", true},      {u"=1>2", false},
      {u"=0", false},      {u"=-0.5", true},     {u"=Date(2020,1,1)", true},
      {u"=empty", false},  {u"=1/0", std::nullopt}, {u"=x", std::nullopt},
      {u"=\"TRUE\"", std::nullopt},
  };
  for (const auto& c : cases) {
    FieldFormula formula;
    ASSERT_TRUE(formula.Set(c.formula)) << ToUtf8(c.formula);
    EXPECT_EQ(formula.Holds(), c.holds) << ToUtf8(c.formula);
  }
  FieldFormula broken;
  // A formula that does not compile leaves the object unset and an error pending.
  EXPECT_FALSE(broken.Set(u"=1+"));
  EXPECT_FALSE(broken.IsSet());
  EXPECT_TRUE(ErrorPending());
}

}  // namespace
}  // namespace kavel
