// A calculator's examples: their record in calculator files and what is refused there, running
// them from the calculator as it stands (each on its own, nothing left behind), and recording one.
#include "document/examples.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/calculator_commands.h"
#include "document/calculator_file.h"
#include "document/case_run.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using namespace testing_support;

std::string Narrow(const std::vector<std::u16string>& texts) {
  std::string joined;
  for (const std::u16string& text : texts) joined += (joined.empty() ? "" : " | ") + ToUtf8(text);
  return joined;
}

class ExamplesTest : public DocumentTest {
 protected:
  // A loan: a rate and an amount typed in, the years chosen, the payment and a note computed.
  void AddLoan() {
    annual = &AddInput(u"annual", KindNumber);
    years = &AddCombo(u"years", u"ten::10||thirty::30");
    amount = &AddInput(u"amount", KindNumber);
    label = &AddInput(u"label");
    payment = &AddComputed(u"payment", u"=Round(Pmt(annual/12,years*12,amount),2)");
    note = &AddComputed(u"note", u"=label&\"!\"");
    annual->EditText(u"0.05");
    years->PickItem(1);
    amount->EditText(u"200000");
    ASSERT_FALSE(CommitInputs(TheForm()));
  }

  InputField* annual = nullptr;
  ComboField* years = nullptr;
  InputField* amount = nullptr;
  InputField* label = nullptr;
  ComputedField* payment = nullptr;
  ComputedField* note = nullptr;
};

TEST_F(ExamplesTest, AnExampleRecordHasExactlyTheseBytes) {
  AddInput(u"a", KindNumber);
  calculator->examples = {{u"one", {{u"a", u"1"}}, {{u"a", u"1"}}}};
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), HexFixture("examples.hex", calculator->path));
}

// Examples come back as they went, beside field properties; without them a calculator is stored
// as it was before examples, also once its last example is deleted.
TEST_F(ExamplesTest, ExamplesSurviveASaveAndALoadAndLeaveNoTraceOnceDeleted) {
  ComputedField& greeting = AddComputed(u"greeting", u"=\"Hi\"");
  greeting.title = u"Greeting:";
  Recalculate(*calculator);
  const std::vector<Example> examples = {
      {u"plain", {}, {{u"greeting", u"Hi"}}},
      {u"Unicode \u00e9\U0001F600", {{u"x", u""}, {u"\u00e9", u"\"quoted\""}}, {}},
  };
  calculator->examples = examples;
  greeting.properties.help = u"Says hello";
  ASSERT_TRUE(SaveCalculator(*calculator));
  const Bytes saved = ReadFileBytes(folder / "test.ca");
  EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 6), U16(3)) << "the header's version";

  Calculator& read = OpenCalculator(calculator, PathFor("test.ca"));
  ASSERT_FALSE(ErrorPending());
  EXPECT_EQ(read.examples, examples);
  EXPECT_EQ(read.form->fields.at(0)->properties.help, u"Says hello");
  ASSERT_TRUE(SaveCalculator(read));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), saved);

  read.examples.clear();
  read.form->fields.at(0)->properties.help.clear();
  ASSERT_TRUE(SaveCalculator(read));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), HexFixture("text_literal.hex", read.path));
}

// A calculator file as the fixture has it, with the examples record's body replaced.
Bytes WithExamplesBody(std::uint16_t version, const Bytes& body, const Bytes& after = {}) {
  Bytes file = Record(1, U16(version));
  Append(file, Record(5, {}));
  Append(file, Record(6, {}));
  Append(file, Record(14, body));
  Append(file, after);
  Append(file, Record(2, {}));
  return file;
}

Bytes Entry(std::uint16_t id, const Bytes& value) {
  Bytes entry = U16(id);
  Append(entry, LittleEndian(static_cast<std::uint32_t>(value.size())));
  Append(entry, value);
  return entry;
}

// Examples of names given as the pairs are: an example's name, then its input names.
Bytes ExamplesValue(const std::vector<std::vector<std::u16string>>& examples) {
  Bytes value = LittleEndian(static_cast<std::uint32_t>(examples.size()));
  for (const auto& names : examples) {
    Append(value, CountedString(names.at(0)));
    Append(value, LittleEndian(static_cast<std::uint32_t>(names.size() - 1)));
    for (std::size_t i = 1; i < names.size(); ++i) {
      Append(value, CountedString(names[i]));
      Append(value, CountedString(u"1"));
    }
    Append(value, LittleEndian(std::uint32_t{0}));
  }
  return value;
}

Bytes Body(const std::vector<Bytes>& entries) {
  Bytes body = U16(static_cast<std::uint16_t>(entries.size()));
  for (const Bytes& entry : entries) Append(body, entry);
  return body;
}

TEST_F(ExamplesTest, AFileIsReadByItsVersionAndRefusedWhereItsExamplesAreUnsound) {
  const Bytes good = Body({Entry(1, ExamplesValue({{u"one", u"b", u"a"}}))});
  struct Case {
    const char* what;
    Bytes file;
    bool readable;
    std::size_t examples;  // kept: nothing of an unsound record
  };
  Bytes overlong = ExamplesValue({{u"one"}});
  overlong.push_back(0);
  const Case cases[] = {
      {"the record in a file of version 3", WithExamplesBody(3, good), true, 1},
      {"the record in a file of version 2, which does not know it", WithExamplesBody(2, good), true,
       0},
      {"a property this reader does not know, skipped by its length",
       WithExamplesBody(3, Body({Entry(1, ExamplesValue({})), Entry(9, {1, 2, 3})})), true, 0},
      {"a version above the newest", WithExamplesBody(4, good), false, 0},
      {"a second record", WithExamplesBody(3, good, Record(14, good)), false, 1},
      {"a value that does not fill its length", WithExamplesBody(3, Body({Entry(1, overlong)})),
       false, 0},
      {"an example without a name", WithExamplesBody(3, Body({Entry(1, ExamplesValue({{u""}}))})),
       false, 0},
      {"an input without a name",
       WithExamplesBody(3, Body({Entry(1, ExamplesValue({{u"one", u""}}))})), false, 0},
      {"two examples of one name",
       WithExamplesBody(3, Body({Entry(1, ExamplesValue({{u"One"}, {u"one"}}))})), false, 0},
      {"an input named twice, which runs as it would from JSON",
       WithExamplesBody(3, Body({Entry(1, ExamplesValue({{u"one", u"a", u"A"}}))})), true, 1},
      {"ids out of order",
       WithExamplesBody(3, Body({Entry(1, ExamplesValue({})), Entry(1, ExamplesValue({}))})), false,
       0},
      {"a count beyond the file", WithExamplesBody(3, Body({Entry(1, {0xFF, 0xFF, 0xFF, 0x7F})})),
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each in a file of its own: opening another saves the calculator open before.
    const std::string name = std::string("hand-") + std::to_string(&c - cases) + ".ca";
    WriteFileBytes(folder / name, c.file);
    Calculator& read = OpenCalculator(calculator, PathFor(name));
    EXPECT_EQ(TheErrorSlot().code, c.readable ? 0 : static_cast<int>(Message::FileReadError));
    ClearError();
    EXPECT_EQ(read.examples.size(), c.examples);
  }
  // Entries are kept in the order of their names, however the file had them.
  WriteFileBytes(folder / "hand.ca", WithExamplesBody(3, good));
  const Calculator& read = OpenCalculator(calculator, PathFor("hand.ca"));
  ASSERT_EQ(read.examples.size(), 1u);
  EXPECT_EQ(read.examples[0].inputs,
            (std::vector<ExampleEntry>{{u"a", u"1"}, {u"b", u"1"}}));
}

TEST_F(ExamplesTest, EachExampleRunsFromTheCalculatorAsItStands) {
  AddLoan();
  calculator->examples = {
      {u"thirty years", {{u"amount", u"200000"}, {u"annual", u"0.05"}}, {{u"payment", u"-1073.64"}}},
      {u"smaller", {{u"amount", u"100000"}}, {{u"payment", u"-536.82"}}},
      // Starts from the amount the calculator holds, not the one the example before typed.
      {u"ten years", {{u"YEARS", u"ten"}}, {{u"payment", u"-2121.31"}}},
      {u"wrong", {{u"label", u"x"}}, {{u"note", u"x?"}, {u"payment", u"0"}}},
  };
  const std::vector<ExampleResult> results = RunExamples(*calculator);
  ASSERT_EQ(results.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(results[i].Passed()) << i << Narrow(results[i].problems);
  ASSERT_EQ(results[3].differences.size(), 2u);
  // In form order, whatever the order of the names.
  EXPECT_EQ(results[3].differences[0].field, u"payment");
  EXPECT_EQ(results[3].differences[0].expected, u"0");
  EXPECT_EQ(results[3].differences[0].shown, u"-1073.64");
  EXPECT_EQ(results[3].differences[1].field, u"note");
  EXPECT_EQ(results[3].differences[1].shown, u"x!");
  EXPECT_EQ(PassedCount(results), 3u);
}

TEST_F(ExamplesTest, AnExampleThatCannotRunSaysWhy) {
  AddLoan();
  annual->properties.min = 0;
  struct Case {
    Example example;
    std::string problems;
  };
  const Case cases[] = {
      {{u"a", {{u"rate", u"1"}}, {}}, "no field named rate"},
      {{u"b", {{u"payment", u"1"}}, {}}, "payment is a computed field"},
      {{u"c", {{u"years", u"forty"}}, {}}, "no item \"forty\" in years"},
      {{u"d", {{u"amount", u"abc"}}, {}}, "amount: Number expected"},
      {{u"e", {{u"annual", u"-1"}}, {}}, "annual: at least 0"},
      {{u"f", {}, {{u"total", u"1"}, {u"payment", u"-1073.64"}}}, "no field named total"},
  };
  for (const Case& c : cases) {
    calculator->examples = {c.example};
    const std::vector<ExampleResult> results = RunExamples(*calculator);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Passed());
    EXPECT_EQ(Narrow(results[0].problems), c.problems);
    EXPECT_TRUE(results[0].differences.empty());
  }
}

// What a user sees and has typed stays: the views heard nothing, a line edited but not
// committed keeps its edit, the values and the pending error are as they were.
TEST_F(ExamplesTest, RunningExamplesLeavesNothingBehind) {
  AddLoan();
  amount->EditText(u"123");
  years->PickItem(0);
  SetError(Message::FileWriteError);
  const std::u16string paymentShown = ViewOf(*payment).text;
  calculator->examples = {{u"other", {{u"amount", u"1"}, {u"years", u"ten"}}, {}},
                          {u"failing", {{u"annual", u"x"}}, {}}};
  RunExamples(*calculator);
  EXPECT_EQ(TheErrorSlot().code, static_cast<int>(Message::FileWriteError));
  ClearError();
  EXPECT_EQ(ViewOf(*payment).text, paymentShown);
  EXPECT_EQ(ViewOf(*amount).text, u"200000");
  EXPECT_EQ(amount->Input(), u"123");
  EXPECT_EQ(years->Picked(), 0);
  EXPECT_EQ(years->selectedIndex, 1);
  EXPECT_EQ(payment->DisplayText(), u"-1073.64");
  EXPECT_EQ(ToUtf8(ValueToText(VariableNamed(u"annual").value).text), "0.05");
  // The edit is still the one to commit.
  ASSERT_FALSE(CommitInputs(TheForm()));
  EXPECT_EQ(payment->DisplayText(), u"-1.3");
}

TEST_F(ExamplesTest, ARecordedExampleHoldsTheInputsAndResultsAndPasses) {
  AddLoan();
  AddBound<InputField>(u"annual");  // a second field of that name, which no name reaches
  const Example recorded = RecordExample(TheForm(), u"now");
  EXPECT_EQ(recorded.name, u"now");
  EXPECT_EQ(recorded.inputs, (std::vector<ExampleEntry>{{u"amount", u"200000"},
                                                        {u"annual", u"0.05"},
                                                        {u"label", u""},
                                                        {u"years", u"thirty"}}));
  EXPECT_EQ(recorded.expect,
            (std::vector<ExampleEntry>{{u"note", u"!"}, {u"payment", u"-1073.64"}}));
  calculator->examples = {recorded};
  EXPECT_TRUE(RunExamples(*calculator).at(0).Passed());
}

// Recorded from a commit of what the fields hold, the example matches what it records even when
// the calculator was never committed since its fields were made, and nothing is left behind.
TEST_F(ExamplesTest, ACommittedRecordMatchesWhatItRecords) {
  AddLoan();
  AddCombo(u"term", u"short::1||long::2");  // shows its first item, holds nothing
  ComputedField& scaled = AddComputed(u"scaled", u"=term*10");
  Recalculate(*calculator);
  amount->EditText(u"5");  // typed, not committed
  const RecordedExample recorded = RecordCommittedExample(*calculator, u"now");
  ASSERT_TRUE(recorded.example) << ToUtf8(recorded.problem);
  EXPECT_NE(std::ranges::find(recorded.example->inputs, ExampleEntry{u"amount", u"200000"}),
            recorded.example->inputs.end());
  EXPECT_NE(std::ranges::find(recorded.example->expect, ExampleEntry{u"scaled", u"10"}),
            recorded.example->expect.end());
  EXPECT_EQ(scaled.DisplayText(), u"0");  // as before: the term never committed
  EXPECT_EQ(amount->Input(), u"5");
  calculator->examples = {*recorded.example};
  EXPECT_TRUE(RunExamples(*calculator).at(0).Passed());

  const RecordedExample refused = RecordCommittedExample(
      *calculator, u"typed", [](Form& form) { return EditNamed(FieldIndex(form), u"amount", u"x"); });
  EXPECT_FALSE(refused.example);
  EXPECT_EQ(ToUtf8(refused.problem), "amount: Number expected");
}

}  // namespace
}  // namespace kavel
