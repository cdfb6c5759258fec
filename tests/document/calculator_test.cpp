// The calculator model: titles, binding names to variables, deleting fields, recalculation and
// committing inputs.
#include <gtest/gtest.h>

#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "engine/conversion.h"
#include "engine/pools.h"
#include "formula/printer.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using testing_support::DocumentTest;

TEST(TitleFromPathTest, FileNameWithoutExtension) {
  const struct {
    std::u16string_view path;
    std::u16string_view title;
  } cases[] = {
      {u"/home/ann/Documents/Loan.ca", u"Loan"},
      {u"/Storage Card/loan.old.ca", u"loan.old"},
      {u"Loan", u"Loan"},
      {u"/data.d/Loan", u"Loan"},  // a dot in a folder name is not the extension
      {u"/home/ann/.ca", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TitleFromPath(c.path), c.title) << ToUtf8(c.path);
  }
}

using CalculatorTest = DocumentTest;

TEST_F(CalculatorTest, RenamingKeepsTheVariableAndItsValue) {
  InputField& a = AddInput(u"a");
  Type(a, u"7");
  BindName(a, u"A");  // only the letter case differs: the field's own variable
  BindName(a, u"free");
  ASSERT_EQ(calculator->variables.entries.size(), 1u);
  EXPECT_EQ(a.variableIndex, 0);
  EXPECT_EQ(calculator->variables.entries[0].name, u"free");
  EXPECT_EQ(calculator->variables.entries[0].value.Double(), 7);
}

TEST_F(CalculatorTest, ANewFieldTakesOverTheIndexOfADeletedOne) {
  InputField& x = AddInput(u"x");
  ComputedField& doubled = AddComputed(u"doubled", u"=x*2");
  Type(x, u"4");
  EXPECT_EQ(ControlOf(doubled).text, u"8");

  DeleteField(TheForm(), 0);
  EXPECT_TRUE(calculator->variables.entries[0].orphaned);
  EXPECT_EQ(calculator->variables.entries[0].value.type, ValueType::Empty);
  ASSERT_EQ(TheForm().fields.size(), 1u);
  EXPECT_EQ(TheForm().fields[0].get(), &doubled);

  InputField& revived = AddInput(u"X");
  EXPECT_EQ(revived.variableIndex, 0);
  EXPECT_FALSE(calculator->variables.entries[0].orphaned);
  Type(revived, u"5");
  EXPECT_EQ(ControlOf(doubled).text, u"10");
}

TEST_F(CalculatorTest, TheNameOfAnotherLiveFieldGivesASecondVariableFormulasCannotReach) {
  InputField& first = AddInput(u"qty");
  InputField& second = AddInput(u"other");
  ComputedField& reader = AddComputed(u"reader", u"=qty+0");
  BindName(second, u"QTY");
  EXPECT_EQ(second.variableIndex, 3);
  EXPECT_EQ(calculator->variables.entries.size(), 4u);
  EXPECT_EQ(calculator->variables.entries[1].name, u"other");  // left behind, unchanged
  ControlOf(first).SetText(u"1");
  ControlOf(second).SetText(u"2");
  CommitInputs(TheForm(), nullptr);
  EXPECT_EQ(ControlOf(reader).text, u"1");
}

TEST_F(CalculatorTest, MutualFormulasRiseByTwoPerRecalculationAndReportTheCycle) {
  ComputedField& a = AddBound<ComputedField>(u"a");
  ComputedField& b = AddBound<ComputedField>(u"b");
  ASSERT_TRUE(a.SetFormula(u"=b+1"));
  ASSERT_TRUE(b.SetFormula(u"=a+1"));

  Recalculate(*calculator);
  EXPECT_EQ(ControlOf(b).text, u"1");
  EXPECT_EQ(ControlOf(a).text, u"2");
  EXPECT_EQ(TheErrorSlot().code, 57);
  for (int pass = 1; pass <= 3; ++pass) {
    ClearError();
    Recalculate(*calculator);
    EXPECT_EQ(ControlOf(b).text, FormatNumber(1 + 2 * pass));
    EXPECT_EQ(ControlOf(a).text, FormatNumber(2 + 2 * pass));
    EXPECT_EQ(TheErrorSlot().code, 57);
  }
}

TEST_F(CalculatorTest, ALaterFormulaIsEvaluatedOnceOnFirstUse) {
  ComputedField& first = AddBound<ComputedField>(u"first");
  ComputedField& second = AddBound<ComputedField>(u"second");
  ComputedField& random = AddComputed(u"r", u"=Rand()");
  ASSERT_TRUE(first.SetFormula(u"=r"));
  ASSERT_TRUE(second.SetFormula(u"=r"));
  Recalculate(*calculator);
  EXPECT_FALSE(ErrorPending());
  EXPECT_EQ(ControlOf(first).text, ControlOf(random).text);
  EXPECT_EQ(ControlOf(second).text, ControlOf(random).text);
}

TEST_F(CalculatorTest, APendingErrorBlocksCommitsUntilShown) {
  InputField& x = AddInput(u"x");
  ComputedField& y = AddComputed(u"y", u"=x+1");
  Type(x, u"1");
  SetError(Message::CircularReference);
  Type(x, u"5");
  EXPECT_EQ(VariableNamed(u"x").value.Double(), 1);
  EXPECT_EQ(ControlOf(y).text, u"2");
}

TEST_F(CalculatorTest, AFailingFieldGetsTheFocusAndTheComputedFieldsKeepTheirResults) {
  InputField& amount = AddInput(u"amount", KindNumber);
  InputField& other = AddInput(u"other");
  ComputedField& total = AddComputed(u"total", u"=amount*2");
  Type(amount, u"3");
  ASSERT_EQ(ControlOf(total).text, u"6");

  ControlOf(amount).SetText(u"three");
  ControlOf(other).focused = true;
  CommitInputs(TheForm(), &other);
  EXPECT_EQ(TheErrorSlot().code, 58);
  EXPECT_TRUE(ControlOf(amount).focused);
  EXPECT_EQ(ControlOf(amount).caret, 0);
  EXPECT_FALSE(SelectAllOnFocus());
  EXPECT_EQ(ControlOf(total).text, u"6");
  EXPECT_EQ(TextOf(VariableNamed(u"amount").value), u"three");  // the value stays
}

TEST_F(CalculatorTest, ACompileErrorPutsTheCaretAtItsPosition) {
  InputField& x = AddInput(u"x", KindFormula);
  ControlOf(x).SetText(u"=1+)");
  CommitInputs(TheForm(), &x);
  EXPECT_EQ(TheErrorSlot().code, 28);
  EXPECT_EQ(ControlOf(x).caret, 3);
}

TEST_F(CalculatorTest, ASuccessfulCommitSelectsTheFocusedLine) {
  InputField& x = AddInput(u"x");
  ControlOf(x).SetText(u"12");
  CommitInputs(TheForm(), &x);
  EXPECT_FALSE(ErrorPending());
  EXPECT_EQ(ControlOf(x).selectionStart, 0);
  EXPECT_EQ(ControlOf(x).caret, 2);
}

TEST_F(CalculatorTest, CreatingACalculatorEmptiesOneStillAlive) {
  AddComputed(u"greeting", u"=\"hello\"");
  Recalculate(*calculator);
  std::unique_ptr<Calculator> next = CreateCalculator(PathFor("next.ca"));
  EXPECT_TRUE(next->variables.entries.empty());
  EXPECT_EQ(calculator->form, nullptr);
  calculator.reset();  // must not touch the new calculator's pools
  next->EnsureForm();
  BindName(next->form->AddField<InputField>(), u"v");
  EXPECT_EQ(next->variables.entries.size(), 1u);
  calculator = std::move(next);
}

TEST_F(CalculatorTest, TheStandardCalculatorIsBuiltAndSavedInTheDocumentsFolder) {
  const std::u16string documents = FromUtf8(folder.string());
  EXPECT_EQ(StandardCalculatorPath(documents + u"/"), documents + u"/_Standard.ca");
  Calculator& standard = OpenStandardCalculator(calculator, documents);
  EXPECT_EQ(standard.path, documents + u"/_Standard.ca");
  EXPECT_EQ(standard.title, u"_Standard");
  EXPECT_TRUE(IsStandardCalculator(standard));
  EXPECT_TRUE(std::filesystem::exists(folder / "_Standard.ca"));
  ASSERT_EQ(standard.form->fields.size(), 2u);
  EXPECT_EQ(standard.form->fieldsStyle, FieldsStyle::TwoLines);
  const auto& input = dynamic_cast<const InputField&>(*standard.form->fields[0]);
  EXPECT_EQ(input.title, u"Expression:");
  EXPECT_EQ(input.kind, KindFormula);
  EXPECT_EQ(standard.variables.entries[1].name, u"result");
  EXPECT_EQ(ValueToText(standard.variables.entries[1].value), u"=expr");
}

TEST_F(CalculatorTest, ReplacingTheOpenCalculatorSavesItFirst) {
  InputField& x = AddInput(u"x");
  Type(x, u"42");
  ReplaceCalculator(calculator, PathFor("other.ca"));
  EXPECT_FALSE(ErrorPending());
  Calculator& reopened = OpenCalculator(calculator, PathFor("test.ca"));
  EXPECT_FALSE(ErrorPending());
  EXPECT_EQ(reopened.variables.entries.at(0).value.Double(), 42);
}

TEST_F(CalculatorTest, ACalculatorWhoseFileFailedToLoadIsNotSavedOverIt) {
  const auto damaged = folder / "damaged.ca";
  const testing_support::Bytes newer = testing_support::Record(1, testing_support::U16(2));
  testing_support::WriteFileBytes(damaged, newer);
  Calculator& opened = OpenCalculator(calculator, FromUtf8(damaged.string()));
  EXPECT_EQ(TheErrorSlot().code, 13);
  EXPECT_NE(opened.form, nullptr);
  ClearError();
  ReplaceCalculator(calculator, PathFor("next.ca"));
  EXPECT_EQ(testing_support::ReadFileBytes(damaged), newer);
}

}  // namespace
}  // namespace kavel
