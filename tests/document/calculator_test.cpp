// The calculator model: titles, binding names to variables, deleting fields, recalculation and
// committing inputs.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "document/field_readers.h"
#include "engine/locale.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "engine/strings.h"
#include "formula/printer.h"
#include "formula/value_text.h"
#include "support/block_builder.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using testing_support::DocumentTest;
using testing_support::RecordingView;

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
  // The title starts after the last slash and ends before the last dot that follows it. So
  // loan.old.ca loses only .ca, and .ca alone leaves nothing, because its dot comes first.
  for (const auto& c : cases) {
    EXPECT_EQ(TitleFromPath(c.path), c.title) << ToUtf8(c.path);
  }
}

using CalculatorTest = DocumentTest;

TEST_F(CalculatorTest, RenamingKeepsTheVariableAndItsValue) {
  InputField& a = AddInput(u"a");
  Type(a, u"7");
  BindName(a, u"A");  // only the letter case differs: the field's own variable
  // A name no other variable has renames entry 0 in place. A new entry would leave the 7 behind
  // under the old name, so the size is checked along with the value.
  BindName(a, u"free");
  ASSERT_EQ(calculator->variables.entries.size(), 1u);
  EXPECT_EQ(a.variableIndex, 0);
  EXPECT_EQ(calculator->variables.entries[0].name, u"free");
  EXPECT_EQ(calculator->variables.entries[0].value.Double(), 7);
}

// Until then a formula reading the deleted field's variable shows !!Ref, and the recalculation
// names the variable.
TEST_F(CalculatorTest, ANewFieldTakesOverTheIndexOfADeletedOne) {
  InputField& x = AddInput(u"x");
  ComputedField& doubled = AddComputed(u"doubled", u"=x*2");
  Type(x, u"4");
  EXPECT_EQ(ViewOf(doubled).text, u"8");

  // Deletion takes the field out of the form but keeps its variable as an emptied, orphaned entry.
  // Compiled formulas refer to variables by index, so removing entry 0 would shift doubled from 1
  // to 0 and make its formula point elsewhere.
  DeleteField(TheForm(), 0);
  EXPECT_TRUE(calculator->variables.entries[0].orphaned);
  EXPECT_EQ(calculator->variables.entries[0].value.type, ValueType::Empty);
  ASSERT_EQ(TheForm().fields.size(), 1u);
  EXPECT_EQ(TheForm().fields[0].get(), &doubled);
  Recalculate(*calculator);
  EXPECT_EQ(ViewOf(doubled).text, u"!!Ref");
  EXPECT_EQ(ErrorMessage(TheErrorSlot()), u"x no longer exists");
  ClearError();

  // The orphan is found by name regardless of case, so X gets index 0 back. The formula of doubled
  // still points at that index and works again without being set anew: 5*2 gives 10.
  InputField& revived = AddInput(u"X");
  EXPECT_EQ(revived.variableIndex, 0);
  EXPECT_FALSE(calculator->variables.entries[0].orphaned);
  Type(revived, u"5");
  EXPECT_EQ(ViewOf(doubled).text, u"10");
}

// What deleting a field would leave reading nothing: computed fields and combobox items whose
// formulas name its variable, not the field itself, not an input line holding a result.
TEST_F(CalculatorTest, FieldsReadingAFieldAreThoseWhoseFormulasNameIt) {
  InputField& years = AddInput(u"years");
  ComputedField& months = AddComputed(u"months", u"=years*12");
  AddComputed(u"other", u"=2");
  ComboField& plan = AddCombo(u"plan", u"Short::1||Long::=years+1");
  ComputedField& self = AddComputed(u"self", u"=self+years");
  InputField& typed = AddInput(u"typed", KindFormula);
  Type(typed, u"=years");
  InputField& unbound = TheForm().AddField<InputField>();

  // The answer follows the order of the form. self reads both years and itself, so it is listed
  // for years but left out when asked about itself. typed holds =years merely as an entered value,
  // and unbound has no variable that a formula could name.
  EXPECT_EQ(FieldsReading(TheForm(), years), (std::vector<const Field*>{&months, &plan, &self}));
  EXPECT_EQ(FieldsReading(TheForm(), self), std::vector<const Field*>{});
  EXPECT_EQ(FieldsReading(TheForm(), months), std::vector<const Field*>{});
  EXPECT_EQ(FieldsReading(TheForm(), unbound), std::vector<const Field*>{});
  ClearError();  // the cycle of self
}

TEST_F(CalculatorTest, TheNameOfAnotherLiveFieldGivesASecondVariableFormulasCannotReach) {
  InputField& first = AddInput(u"qty");
  InputField& second = AddInput(u"other");
  ComputedField& reader = AddComputed(u"reader", u"=qty+0");
  // qty, other and reader hold indices 0 to 2, so the second variable of the same name becomes 3.
  // The formula of reader stays with index 0 and shows 1+0, not 2+0.
  BindName(second, u"QTY");
  EXPECT_EQ(second.variableIndex, 3);
  EXPECT_EQ(calculator->variables.entries.size(), 4u);
  EXPECT_EQ(calculator->variables.entries[1].name, u"other");  // left behind, unchanged
  first.EditText(u"1");
  second.EditText(u"2");
  CommitInputs(TheForm());
  EXPECT_EQ(ViewOf(reader).text, u"1");
}

TEST_F(CalculatorTest, MutualFormulasRiseByTwoPerRecalculationAndReportTheCycle) {
  // Both names are bound before either formula is set, because the formula of a already names b.
  ComputedField& a = AddBound<ComputedField>(u"a");
  ComputedField& b = AddBound<ComputedField>(u"b");
  ASSERT_TRUE(a.SetFormula(u"=b+1"));
  ASSERT_TRUE(b.SetFormula(u"=a+1"));

  Recalculate(*calculator);
  // a is evaluated first and asks for b, which finds a unfinished and reads its Empty as 0. That
  // makes b 0+1 = 1 and a 1+1 = 2.
  EXPECT_EQ(ViewOf(b).text, u"1");
  EXPECT_EQ(ViewOf(a).text, u"2");
  EXPECT_EQ(TheErrorSlot().code, 57);
  // From here on b reads the a left by the pass before. Pass 1 finds a at 2, so b becomes 3 and a
  // 4. The error is cleared each time so that code 57 must come from the current pass.
  for (int pass = 1; pass <= 3; ++pass) {
    ClearError();
    Recalculate(*calculator);
    EXPECT_EQ(ViewOf(b).text, FormatNumber(1 + 2 * pass));
    EXPECT_EQ(ViewOf(a).text, FormatNumber(2 + 2 * pass));
    EXPECT_EQ(TheErrorSlot().code, 57);
  }
}

TEST_F(CalculatorTest, ALaterFormulaIsEvaluatedOnceOnFirstUse) {
  ComputedField& first = AddBound<ComputedField>(u"first");
  ComputedField& second = AddBound<ComputedField>(u"second");
  ComputedField& random = AddComputed(u"r", u"=Rand()");
  ASSERT_TRUE(first.SetFormula(u"=r"));
  ASSERT_TRUE(second.SetFormula(u"=r"));
  // first needs r before r has had its turn in the form. r is evaluated then and must not run
  // again for second or at its own turn, as another run of Rand() would give another number and
  // the texts would differ.
  Recalculate(*calculator);
  EXPECT_FALSE(ErrorPending());
  EXPECT_EQ(ViewOf(first).text, ViewOf(random).text);
  EXPECT_EQ(ViewOf(second).text, ViewOf(random).text);
}

// Field i of n reads field i + 1 (x(n-1-i) = x(n-2-i) + 1): each formula is listed before the
// one it reads. The last is 0, or reads the first when the chain closes into a cycle. Built
// without BindName, whose look-up by name would make thousands of fields slow to build.
class ChainTest : public DocumentTest {
 protected:
  // For n = 3 the open chain is x2 = x1+1, x1 = x0+1 and x0 = 0, showing 2, 1, 0; closed, x0
  // becomes x2+1. A new calculator is created each time because the formulas use entry indices
  // counted from 0. Those indices must fit in 16 bits.
  void BuildDependentFirstChain(int n, bool closed) {
    calculator = CreateCalculator(PathFor("chain.ca"));
    Form& form = calculator->EnsureForm();
    for (int i = 0; i < n; ++i) {
      testing::BlockBuilder code;
      if (i + 1 < n) code.Variable(static_cast<std::uint16_t>(i + 1)).Number(1).Op(OpAdd);
      else if (closed) code.Variable(0).Number(1).Op(OpAdd);
      else code.Number(0);
      calculator->variables.entries.push_back({u"x" + FormatNumber(n - 1 - i), code.Formula()});
      ComputedField& field = form.AddField<ComputedField>();
      // Entry i was appended just above, so field position and variable index stay equal.
      field.variableIndex = i;
      field.AttachView(std::make_unique<RecordingView>());
    }
  }
  std::u16string Shown(int field) { return ViewOf(*TheForm().fields[field]).text; }
};

TEST_F(ChainTest, ADependentFirstChainGetsItsValueOnTheFirstRecalculation) {
  BuildDependentFirstChain(20000, false);
  // Field 0 depends on all 19,999 fields after it, so one plain walk through the form in order
  // would add 1 to values not yet worked out. Field i shows n-1-i, hence 9999 at position 10000.
  Recalculate(*calculator);
  EXPECT_FALSE(ErrorPending());
  EXPECT_EQ(Shown(0), u"19999");
  EXPECT_EQ(Shown(10000), u"9999");
  EXPECT_EQ(Shown(19999), u"0");
}

TEST_F(ChainTest, CyclesOfAnyLengthAreReported) {
  for (const int n : {2, 201, 20000}) {
    BuildDependentFirstChain(n, true);
    Recalculate(*calculator);
    EXPECT_EQ(TheErrorSlot().code, 57) << n;
    // With n = 2, field 1 reads Empty as 0 and gets 1, then field 0 gets 2. A longer ring counts
    // up to n in the same way.
    EXPECT_EQ(Shown(0), FormatNumber(n)) << n;  // the last field read the first one's Empty
    ClearError();
  }
}

// A computed field formats its value again only when it changed; these steps change the type
// with the payload alike, reuse a text's pool item, or keep the value in new regional settings.
TEST_F(CalculatorTest, AComputedFieldShowsEveryChangeOfItsValue) {
  InputField& x = AddInput(u"x");
  ComputedField& y = AddComputed(u"y", u"=x");
  const struct {
    std::u16string_view typed;
    std::u16string_view shown;
  } steps[] = {{u"", u""},         {u"0", u"0"},     {u"", u""},       {u"abc", u"abc"},
               {u"abd", u"abd"},   {u"1.5", u"1.5"}, {u"1.5", u"1.5"}, {u"=1/0", u"!!Div0"},
               {u"=1=1", u"true"}, {u"1", u"1"}};
  // Each step is judged against the one before, so their order matters. !!Div0 is an ordinary
  // result that leaves no error pending, or the next Type would not be committed.
  for (const auto& step : steps) {
    Type(x, step.typed);
    EXPECT_EQ(ViewOf(y).text, step.shown) << ToUtf8(step.typed);
  }
  Type(x, u"1.5");
  LoadLocaleInfoFor("de_DE");
  // The value is still 1.5, so comparing values alone would leave the old text standing. The
  // changed decimal sign has to cause the new formatting.
  Recalculate(*calculator);
  EXPECT_EQ(ViewOf(y).text, u"1,5");
  LoadLocaleInfoFor("en_US");
  // A fresh view has shown no text yet, so it must be given 1.5 although the value is the same.
  y.AttachView(std::make_unique<RecordingView>());
  Recalculate(*calculator);
  EXPECT_EQ(ViewOf(y).text, u"1.5");
}

TEST_F(CalculatorTest, APendingErrorBlocksCommitsUntilShown) {
  InputField& x = AddInput(u"x");
  ComputedField& y = AddComputed(u"y", u"=x+1");
  Type(x, u"1");
  SetError(Message::CircularReference);
  // This entry is not committed: y stays at 1+1 = 2 instead of going to 6.
  Type(x, u"5");
  EXPECT_EQ(VariableNamed(u"x").value.Double(), 1);
  EXPECT_EQ(ViewOf(y).text, u"2");
}

TEST_F(CalculatorTest, AFailedCommitNamesTheFieldAndTheComputedFieldsKeepTheirResults) {
  InputField& amount = AddInput(u"amount", KindNumber);
  InputField& other = AddInput(u"other");
  ComputedField& total = AddComputed(u"total", u"=amount*2");
  Type(amount, u"3");
  ASSERT_EQ(ViewOf(total).text, u"6");

  amount.EditText(u"three");
  const std::optional<InputFailure> failure = CommitInputs(TheForm(), &other);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->field, &amount);
  EXPECT_EQ(failure->position, 0);
  EXPECT_EQ(TheErrorSlot().code, 58);
  // The variable of amount already holds the text three by now. That total still shows 6 means the
  // failed commit ended without a recalculation.
  EXPECT_EQ(ViewOf(total).text, u"6");
  EXPECT_EQ(TextOf(VariableNamed(u"amount").value), u"three");  // the value stays
  EXPECT_EQ(amount.Input(), u"three");                          // so does what was typed
}

// The answer names the first field that fails, the focused one read before the others, and
// where in its text the error is.
TEST_F(CalculatorTest, ACommitAnswersWithTheFailingFieldAndPosition) {
  struct Case {
    const char* what;
    std::u16string_view first;
    std::u16string_view second;
    bool secondFocused;
    int failing;  // -1: none
    std::int32_t position;
    std::int32_t code;
  };
  // Positions count from 0 in the typed text, equals sign included: in =1+) the bracket is at 3. A
  // formula that breaks off, such as =2*, is reported at its end, here also 3.
  const Case cases[] = {
      {"both fit", u"=1", u"2", false, -1, 0, 0},
      {"a compile error", u"=1+)", u"2", false, 0, 3, 28},
      {"a number line holding text", u"=1", u"two", false, 1, 0, 58},
      {"the first of two", u"=2*", u"two", false, 0, 3, 1},
      {"the focused one first", u"=2*", u"two", true, 1, 0, 58},
  };
  for (const Case& c : cases) {
    while (!TheForm().fields.empty()) DeleteField(TheForm(), 0);
    InputField& first = AddInput(u"first", KindFormula);
    InputField& second = AddInput(u"second", KindNumber);
    const std::array<Field*, 2> fields = {&first, &second};
    first.EditText(c.first);
    second.EditText(c.second);
    const std::optional<InputFailure> failure =
        CommitInputs(TheForm(), c.secondFocused ? &second : nullptr);
    EXPECT_EQ(failure.has_value(), c.failing >= 0) << c.what;
    // A missing or unexpected failure is already reported above. This check keeps -1 from being
    // used as an array index and an empty optional from being read.
    if (failure && c.failing >= 0) {
      EXPECT_EQ(failure->field, fields[static_cast<std::size_t>(c.failing)]) << c.what;
      EXPECT_EQ(failure->position, c.position) << c.what;
    }
    EXPECT_EQ(TheErrorSlot().code, c.code) << c.what;
    // Left pending, the error would stop the next round from reading its inputs.
    ClearError();
  }
}

TEST_F(CalculatorTest, ACommitWhileAnErrorIsPendingReadsNothing) {
  InputField& x = AddInput(u"x", KindNumber);
  Type(x, u"1");
  SetError(Message::CircularReference);
  x.EditText(u"nine");
  // No failure is returned although nothing was read. An empty answer therefore does not mean that
  // the inputs were committed; the error slot has to be checked as well.
  EXPECT_FALSE(CommitInputs(TheForm(), &x).has_value());
  EXPECT_EQ(TheErrorSlot().code, 57);
  EXPECT_EQ(VariableNamed(u"x").value.Double(), 1);
}

TEST_F(CalculatorTest, CreatingACalculatorEmptiesOneStillAlive) {
  AddComputed(u"greeting", u"=\"hello\"");
  Recalculate(*calculator);
  // Creating next drops the form of the old calculator, while the old object itself lives on until
  // the reset below.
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
  ASSERT_NE(As<InputField>(*standard.form->fields[0]), nullptr);
  const auto& input = *As<InputField>(*standard.form->fields[0]);
  EXPECT_EQ(input.title, u"Expression:");
  EXPECT_EQ(input.kind, KindFormula);
  EXPECT_EQ(standard.variables.entries[1].name, u"result");
  // The second entry holds a formula, not a finished number; written out as text, it names the
  // variable expr.
  EXPECT_EQ(ValueToText(standard.variables.entries[1].value).text, u"=expr");
}

TEST_F(CalculatorTest, ReplacingTheOpenCalculatorSavesItFirst) {
  InputField& x = AddInput(u"x");
  Type(x, u"42");
  ReplaceCalculator(calculator, PathFor("other.ca"));
  EXPECT_FALSE(ErrorPending());
  // test.ca is read back from disk here, so 42 appears only if ReplaceCalculator wrote the file
  // before letting go of the old calculator.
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
  // Replacing normally saves the open calculator first. Here that would put a document that never
  // loaded over the bytes on disk, so the file must come out byte for byte the same.
  ReplaceCalculator(calculator, PathFor("next.ca"));
  EXPECT_EQ(testing_support::ReadFileBytes(damaged), newer);
}

}  // namespace
}  // namespace kavel
