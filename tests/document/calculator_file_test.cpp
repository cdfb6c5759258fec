// Calculator files: exact bytes, round trips, load errors on damaged and hostile files, and
// saves that fail without harming the previous file.
#include "document/calculator_file.h"
#include "formula/value_text.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <limits>

#include "document/calculator_commands.h"
#include "document/file_stream.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using namespace testing_support;
using CalculatorFileTest = DocumentTest;

// These helpers build calculator files byte by byte, so that a test can damage one exact place,
// load the result and check what was kept and which error was set. Values go into a body, Record
// adds a tag and a length to it, and Joined strings records into a file. Other tests go the
// opposite way: they build a calculator through its fields, save it, and compare the bytes or load
// them again. Errors land in one shared slot that stays set until ClearError, and a load refuses
// to start while it is set, so tests that go on after a failure clear it first.
Bytes Cell(ValueCell cell) {
  Bytes bytes(sizeof cell);
  std::memcpy(bytes.data(), &cell, sizeof cell);
  return bytes;
}

// Has to be the first record, or the load fails with nothing read. It takes 6 bytes: tag, length
// and version, two each. Versions 0 to 3 are accepted; the version also decides whether field
// properties are read or skipped.
Bytes Header(std::uint16_t version = 1) {
  return Record(1, U16(version));
}
// A file that stops without this record fails to load with error 13, even if all its other records
// were whole; what they held is kept.
Bytes End() {
  return Record(2, {});
}
Bytes FormBegin() {
  return Record(5, {});
}

// The body is the name, one byte (zero here) and the value's cell. Variables have no stored
// number: fields and formula code refer to them by their position in the file, counted from 0.
Bytes NumberVariable(std::u16string_view name, double value) {
  Bytes body = CountedString(name);
  body.push_back(0);
  Append(body, Cell(NumberCell(value)));
  return Record(4, body);
}

// Sets nothing but the type, so it has no record behind it and is fit only for writing out. In a
// file this type announces that a result cell, a code length and the code follow.
ValueCell FormulaCell() {
  ValueCell cell;
  cell.type = ValueType::Formula;
  return cell;
}

// The code is copied in unchecked, which lets a test store code that the loader has to refuse. No
// text literal records are added after the variable, so the code passed here should not contain
// OpText.
Bytes FormulaVariable(std::u16string_view name, const Bytes& code, ValueCell result = {}) {
  Bytes body = CountedString(name);
  body.push_back(0);
  Append(body, Cell(FormulaCell()));
  Append(body, Cell(result));
  Append(body, LittleEndian(static_cast<std::uint32_t>(code.size())));
  Append(body, code);
  return Record(4, body);
}

// The defaults make a valid field: kind 0 is known, whereas 4 is refused. The variable index must
// be below the number of variables in the file.
Bytes InputFieldRecord(std::int32_t variableIndex, std::int32_t kind = 0) {
  Bytes body = I32(variableIndex);
  Append(body, I32(kind));
  Append(body, CountedString(u"Title:"));
  return Record(7, body);
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) Append(bytes, part);
  return bytes;
}

// A field's properties record: the entry count, then each entry (id, u32 length, value).
Bytes Properties(std::initializer_list<Bytes> entries) {
  Bytes body = U16(static_cast<std::uint16_t>(entries.size()));
  for (const Bytes& entry : entries) Append(body, entry);
  // Tag 12 means properties from version 2 on. In a version 1 file it is an unknown tag, skipped
  // by its length.
  return Record(12, body);
}

// The length lets the loader step over an id it does not know, such as 200. For a known id the
// value must fill the length exactly, and ids must come in ascending order.
Bytes Entry(std::uint16_t id, const Bytes& value) {
  return Joined({U16(id), LittleEndian(static_cast<std::uint32_t>(value.size())), value});
}

// A field formula's value without text literals.
Bytes FormulaValue(const Bytes& code) {
  return Joined({Cell(FormulaCell()), Cell(EmptyCell()),
                 LittleEndian(static_cast<std::uint32_t>(code.size())), code});
}

// size must not exceed the number of bytes, since the end iterator is not checked.
Bytes Prefix(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + size);
}

// Gives one string per combobox, with its items joined by ||, and passes over other fields. The
// calculator must have a form.
std::vector<std::u16string> ItemTexts(const Calculator& calculator) {
  std::vector<std::u16string> texts;
  for (const auto& field : calculator.form->fields) {
    if (const auto* combo = As<ComboField>(*field))
      texts.push_back(combo->ItemText().text);
  }
  return texts;
}

TEST_F(CalculatorFileTest, TheStandardCalculatorHasExactlyTheseBytesAndReadsBack) {
  const std::u16string documents = FromUtf8(folder.string());
  Calculator& built = OpenStandardCalculator(calculator, documents);
  ASSERT_FALSE(ErrorPending());
  // Copied before the second open reuses the calculator holder, so the path does not depend on
  // built still being alive.
  const std::u16string path = built.path;
  // A file stores its own path, and the test folder differs from run to run, so the fixture is
  // filled in with the path of this run.
  EXPECT_EQ(ReadFileBytes(folder / "_Standard.ca"), HexFixture("standard.hex", path));

  Calculator& read = OpenCalculator(calculator, path);
  ASSERT_FALSE(ErrorPending());
  ASSERT_EQ(read.variables.entries.size(), 2u);
  EXPECT_EQ(read.variables.entries[0].name, u"expr");
  EXPECT_EQ(read.variables.entries[1].name, u"result");
  EXPECT_EQ(ValueToText(read.variables.entries[1].value).text, u"=expr");
  EXPECT_EQ(read.form->fieldsStyle, FieldsStyle::TwoLines);
  ASSERT_EQ(read.form->fields.size(), 2u);
  const InputField* expression = As<InputField>(*read.form->fields[0]);
  ASSERT_NE(expression, nullptr);
  EXPECT_EQ(expression->kind, KindFormula);
  EXPECT_EQ(read.form->fields[1]->title, u"Result:");
}

TEST_F(CalculatorFileTest, ATextLiteralFollowsItsVariableAndGetsANewPoolEntry) {
  ComputedField& greeting = AddComputed(u"greeting", u"=\"Hi\"");
  greeting.title = u"Greeting:";
  // Puts "Hi" into the formula's result before the save; the checks after loading rely on finding
  // it there.
  Recalculate(*calculator);
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), HexFixture("text_literal.hex", calculator->path));

  Calculator& read = OpenCalculator(calculator, PathFor("test.ca"));
  ASSERT_FALSE(ErrorPending());
  const FormulaRecord& record = *read.variables.entries.at(0).value.Record();
  EXPECT_EQ(record.state, EvalState::NotEvaluated);
  EXPECT_EQ(TextOf(record.result), u"Hi");  // the stored result serves until recalculated
  const auto code = Codes().Code(record.code);
  ASSERT_EQ(code[0], OpText);
  // The four bytes after OpText are an index into this process's string pool. The index has to be
  // set on loading, because a pool position from the saving process would mean nothing here.
  EXPECT_EQ(Strings().Text(ReadS32(&code[1])), u"Hi");
  // Without the stored result, the text shown afterwards can come only from running the loaded
  // code.
  ReleaseValue(read.variables.entries[0].value.Record()->result);
  Recalculate(read);
  EXPECT_EQ(read.form->fields[0]->DisplayText(), u"Hi");
}

// Every record kind and every kind of stored value: variables of each type (an orphaned one
// among them), formulas with text literals and with results of each kind, every field kind, and
// combobox items of each kind, a formula item's literal records inside the combobox's record.
TEST_F(CalculatorFileTest, EveryRecordAndValueKindHasExactlyTheseBytes) {
  AddInput(u"gone");
  InputField& when = AddInput(u"when", KindDateTime);
  InputField& number = AddInput(u"number", KindNumber);
  InputField& text = AddInput(u"text");
  InputField& logical = AddInput(u"logical");
  AddInput(u"formula", KindFormula);
  ComboField& item =
      AddCombo(u"item", u"None||Two::2||Word::hello||Yes::TRUE||Sum::=\"a\"&\"b\"||Day::1/2/2006");
  AddComputed(u"joined", u"=text&\" \"&item&If(number>1,\"big\",\"small\")");
  AddComputed(u"failing", u"=1/0");
  AddComputed(u"twice", u"=number*2");
  TheForm().fieldsStyle = FieldsStyle::OneLine;
  // Deleting the field leaves its variable in the list as an orphan, which is how an orphan gets
  // into the file.
  DeleteField(TheForm(), 0);
  when.EditText(u"1/2/2006 13:45");
  number.EditText(u"2.5");
  text.EditText(u"'words");
  logical.EditText(u"TRUE");
  // Items count from 0, so 4 picks Sum, whose value is the formula joining "a" and "b".
  item.PickItem(4);
  // The edits above are only typed text; committing turns them into the variables' values, and
  // must come before the recalculation that uses them.
  CommitInputs(TheForm());
  ASSERT_FALSE(ErrorPending());
  Recalculate(*calculator);
  // Added straight to the list, after the recalculation, because none of the inputs above yields a
  // plain error value.
  calculator->variables.entries.push_back({u"error", ErrorCell(ErrNA), false});
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), HexFixture("every_kind.hex", calculator->path));
}

// A body longer than a u16 can say keeps its bytes; only its length field wraps.
TEST_F(CalculatorFileTest, ARecordLongerThan65535BytesWrapsItsLengthAndReadsBack) {
  // 40000 units are 80000 bytes, well past what a 16-bit length can say.
  const std::u16string longText(40000, u'w');
  calculator->variables.entries.push_back({u"long", EmptyCell(), false});
  MakeText(calculator->variables.entries[0].value, longText);
  ASSERT_TRUE(SaveCalculator(*calculator));
  const Bytes bytes = ReadFileBytes(folder / "test.ca");
  // The first variable starts after the 6-byte header and the record that holds the calculator's
  // path.
  const std::size_t variable = 6 + Record(3, CountedString(calculator->path)).size();
  const std::size_t body = CountedString(u"long").size() + 1 + sizeof(ValueCell) +
                           CountedString(longText).size();
  ASSERT_GT(body, 65535u);
  // The length keeps the low 16 bits: a body of 80029 bytes, for example, would be written as
  // 14493.
  EXPECT_EQ(Prefix(Bytes(bytes.begin() + variable, bytes.end()), 4),
            Joined({U16(4), U16(static_cast<std::uint16_t>(body))}));

  Calculator& read = OpenCalculator(calculator, PathFor("test.ca"));
  ASSERT_FALSE(ErrorPending());
  // Getting the whole text back shows that the loader follows the counts inside a variable's body
  // and does not stop at the record's wrapped length.
  EXPECT_EQ(TextOf(read.variables.entries.at(0).value), longText);
}

TEST_F(CalculatorFileTest, EveryKindOfFieldAndValueSurvivesASaveAndALoad) {
  AddInput(u"deleted");
  InputField& date = AddInput(u"date", KindDateTime);
  AddInput(u"number", KindNumber);
  InputField& any = AddInput(u"any");
  AddInput(u"formula", KindFormula);
  ComboField& colour = AddCombo(u"colour", u"Red||Green::2||Blue::=1+1||Word::hello||Yes::TRUE");
  AddComputed(u"joined", u"=any&\" \"&colour&If(1<2,\"a\",\"b\")");
  TheForm().fieldsStyle = FieldsStyle::OneLine;
  DeleteField(TheForm(), 0);
  date.EditText(u"1/2/2006 13:45");
  any.EditText(u"'text");
  colour.PickItem(2);
  CommitInputs(TheForm());
  ASSERT_FALSE(ErrorPending());
  // Written into the variable directly after the commit, since the number field itself would not
  // accept an error value as input.
  VariableNamed(u"number").value = ErrorCell(ErrNA);
  ASSERT_TRUE(SaveCalculator(*calculator));
  const Bytes saved = ReadFileBytes(folder / "test.ca");

  Calculator& read = OpenCalculator(calculator, PathFor("test.ca"));
  ASSERT_FALSE(ErrorPending());
  EXPECT_TRUE(read.variables.entries[0].orphaned);
  EXPECT_EQ(read.variables.entries[0].name, u"deleted");
  EXPECT_EQ(read.form->fieldsStyle, FieldsStyle::OneLine);
  // The items' text is rebuilt from the stored values, not kept as typed: TRUE comes back as true.
  EXPECT_EQ(ItemTexts(read),
            std::vector<std::u16string>{u"Red||Green::2||Blue::=1+1||Word::hello||Yes::true"});
  EXPECT_EQ(ValueToText(VariableNamed(u"joined").value).text, u"=any&\" \"&colour&If(1<2,\"a\",\"b\")");
  Recalculate(read);
  // any is "text", the picked item Blue is =1+1, and 1<2 chooses "a", which gives "text 2a".
  EXPECT_EQ(read.form->fields.back()->DisplayText(), u"text 2a");
  ASSERT_TRUE(SaveCalculator(read));
  // Byte equality after load, recalculation and save catches anything the loader drops that the
  // checks above do not name.
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), saved);
}

TEST_F(CalculatorFileTest, AnItemWithoutAValueIsStoredAsNoValue) {
  AddCombo(u"c", u"only");
  ASSERT_TRUE(SaveCalculator(*calculator));
  const Bytes bytes = ReadFileBytes(folder / "test.ca");
  const Bytes item = Joined({CountedString(u"only"), Cell([] {
                               ValueCell cell;
                               cell.type = ValueType::NoValue;
                               return cell;
                             }())});
  // Looks for the item's bytes anywhere in the file, so the test does not depend on the path's
  // length or on the records before it.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), item.begin(), item.end()), bytes.end());
  Calculator& read = OpenCalculator(calculator, PathFor("test.ca"));
  ASSERT_NE(As<ComboField>(*read.form->fields.at(0)), nullptr);
  auto& combo = *As<ComboField>(*read.form->fields.at(0));
  combo.AttachView(std::make_unique<RecordingView>());
  combo.PickItem(0);
  combo.ReadInput();
  // An item without a value of its own gives its text as the value once picked.
  EXPECT_EQ(TextOf(read.variables.entries[0].value), u"only");
}

// One damaged or unusual file and what must remain after loading it. The counts hold for failed
// loads too, because a failure keeps what was read before it.
struct LoadCase {
  // Also becomes the test's name, with each character other than a letter or digit turned into an
  // underscore, so two cases must still differ after that.
  const char* what;
  Bytes file;
  // 0 means that the load succeeds.
  std::int32_t error;
  std::size_t variables;
  int fields;  // -1: no form
};

class LoadErrorTest : public DocumentTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadErrorTest, KeepsWhatWasReadBeforeTheError) {
  const LoadCase& c = GetParam();
  calculator = CreateCalculator(PathFor("case.ca"));
  WriteFileBytes(folder / "case.ca", c.file);
  // The return value and the error slot must agree: true exactly when no error is expected.
  EXPECT_EQ(LoadCalculator(*calculator), c.error == 0);
  EXPECT_EQ(TheErrorSlot().code, c.error);
  EXPECT_EQ(calculator->variables.entries.size(), c.variables);
  if (c.fields < 0) {
    EXPECT_EQ(calculator->form, nullptr);
  } else {
    ASSERT_NE(calculator->form, nullptr);
    EXPECT_EQ(calculator->form->fields.size(), static_cast<std::size_t>(c.fields));
  }
  // Cleared so that the recalculation does not start with the load's error pending.
  ClearError();
  Recalculate(*calculator);  // whatever was kept must be safe to run
}

// Takes 23 bytes: 4 for tag and length, 6 for the name, 1 for the byte after it and 12 for the
// cell. The case cut inside a record uses this: 6 + 23 + 10 bytes end right after the second
// variable's name.
const Bytes kVariable = NumberVariable(u"x", 1.5);
// The jump's operand is 100 while the whole code is 7 bytes long, so its target cannot lie inside.
// It must be caught by checking the code before it runs.
const Bytes kJumpsOutside = {OpLogical, 1, OpJumpIfFalse, 100, 0, OpEmpty, OpEnd};

// A variable or field whose record fails partway still counts: a string count beyond the file
// leaves one variable, and a negative item count leaves one field. Unknown tags and unknown
// property ids are stepped over without an error, but a version above 3 is refused outright.
// Properties must directly follow their field, at most once. Code may name a variable that comes
// later in the file, as long as the file has it.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadErrorTest,
    ::testing::Values(
        LoadCase{"complete", Joined({Header(), kVariable, FormBegin(), InputFieldRecord(0), End()}),
                 0, 1, 1},
        LoadCase{"version 0 is read", Joined({Header(0), kVariable, End()}), 0, 1, -1},
        LoadCase{"empty file", {}, 13, 0, -1},
        LoadCase{"first record not the header", Joined({kVariable, Header(), End()}), 13, 0, -1},
        LoadCase{"a version above the newest", Joined({Header(4), kVariable, End()}), 13, 0, -1},
        LoadCase{"no end record", Joined({Header(), kVariable, FormBegin(), InputFieldRecord(0)}),
                 13, 1, 1},
        LoadCase{"cut inside a record",
                 Prefix(Joined({Header(), kVariable, kVariable}), 6 + 23 + 10), 13, 2, -1},
        LoadCase{"unknown tag skipped",
                 Joined({Header(), Record(12, Bytes(6, 0xEE)), kVariable, End()}), 0, 1, -1},
        LoadCase{"stray text literal skipped",
                 Joined({Header(), Record(11, CountedString(u"x")), kVariable, End()}), 0, 1, -1},
        LoadCase{"fields before any form start one",
                 Joined({Header(), kVariable, InputFieldRecord(0), Record(10, I32(1)), End()}), 0,
                 1, 1},
        LoadCase{"field naming a missing variable",
                 Joined({Header(), kVariable, FormBegin(), InputFieldRecord(1), End()}), 13, 1, 1},
        LoadCase{"unknown input kind",
                 Joined({Header(), kVariable, FormBegin(), InputFieldRecord(0, 4), End()}), 13, 1,
                 1},
        LoadCase{"unknown fields style", Joined({Header(), FormBegin(), Record(10, I32(3)), End()}),
                 13, 0, 0},
        LoadCase{
            "negative item count",
            Joined({Header(), FormBegin(),
                    Record(9, Joined({I32(0), I32(-1), CountedString(u"c"), I32(-1)})), End()}),
            13, 0, 1},
        LoadCase{
            "item count beyond the file",
            Joined({Header(), FormBegin(),
                    Record(9, Joined({I32(0), I32(-1), CountedString(u"c"), I32(0x7FFFFFFF)}))}),
            13, 0, 1},
        LoadCase{"string count beyond the file", Joined({Header(), Record(4, U16(60000))}), 13, 1,
                 -1},
        LoadCase{"code length beyond the file",
                 Joined({Header(), Prefix(FormulaVariable(u"f", Bytes(8, OpEmpty)), 4 + 6 + 1 + 24),
                         LittleEndian(0xFFFFFFF0u), End()}),
                 13, 1, -1},
        LoadCase{"a jump outside its block",
                 Joined({Header(), FormulaVariable(u"f", kJumpsOutside), End()}), 13, 1, -1},
        LoadCase{"an opcode the compiler never emits",
                 Joined({Header(),
                         FormulaVariable(u"f",
                                         Joined({Bytes{OpCell}, Cell(TextCell(99)), Bytes{OpEnd}})),
                         End()}),
                 13, 1, -1},
        LoadCase{"a result that is a formula",
                 Joined({Header(), FormulaVariable(u"f", {OpEmpty, OpEnd}, FormulaCell()), End()}),
                 13, 1, -1},
        LoadCase{
            "code naming a variable the file lacks",
            Joined({Header(), FormulaVariable(u"f", {OpVariable, 7, 0, OpEnd}), kVariable, End()}),
            13, 2, -1},
        LoadCase{
            "code naming a later variable",
            Joined({Header(), FormulaVariable(u"f", {OpVariable, 1, 0, OpEnd}), kVariable, End()}),
            0, 2, -1},
        LoadCase{"field properties in version 2",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(9, CountedString(u"help"))}), End()}),
                 0, 1, 1},
        LoadCase{"field properties skipped in version 1",
                 Joined({Header(1), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(9, CountedString(u"help"))}), End()}),
                 0, 1, 1},
        LoadCase{"a later tag skipped in version 2",
                 Joined({Header(2), Record(13, Bytes(6, 0xEE)), kVariable, End()}), 0, 1, -1},
        LoadCase{"a later tag skipped in version 3",
                 Joined({Header(3), Record(15, Bytes(6, 0xEE)), kVariable, End()}), 0, 1, -1},
        LoadCase{"an unknown property skipped",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(200, Bytes(5, 0xEE))}), End()}),
                 0, 1, 1},
        LoadCase{"properties without a field before them",
                 Joined({Header(2), kVariable, FormBegin(), Properties({}), End()}), 13, 1, 0},
        LoadCase{"properties after another record",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0), Record(10, I32(1)),
                         Properties({}), End()}),
                 13, 1, 1},
        LoadCase{"properties twice",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0), Properties({}),
                         Properties({}), End()}),
                 13, 1, 1},
        LoadCase{"properties out of order",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(9, CountedString(u"h")), Entry(1, CountedString(u"0"))}),
                         End()}),
                 13, 1, 1},
        LoadCase{"a property shorter than its length",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(9, Joined({CountedString(u"h"), Bytes(2, 0)}))}), End()}),
                 13, 1, 1},
        LoadCase{"a property length beyond the file",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Record(12, Joined({U16(1), U16(9), LittleEndian(0xFFFFFF00u)})), End()}),
                 13, 1, 1},
        LoadCase{"a bound that is not finite",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(2, LittleEndian(std::numeric_limits<double>::infinity()))}),
                         End()}),
                 13, 1, 1},
        LoadCase{"a rule that is no formula",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(6, Cell(NumberCell(1)))}), End()}),
                 13, 1, 1},
        LoadCase{"a rule that fails verification",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(6, FormulaValue(kJumpsOutside))}), End()}),
                 13, 1, 1},
        LoadCase{"a condition naming a variable the file lacks",
                 Joined({Header(2), kVariable, FormBegin(), InputFieldRecord(0),
                         Properties({Entry(8, FormulaValue({OpVariable, 7, 0, OpEnd}))}), End()}),
                 13, 1, 1}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
      std::string name = info.param.what;
      // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(CalculatorFileTest, AFormulaThatFailsVerificationIsDroppedAndNothingAfterItRead) {
  // x is a sound record, but it comes after the bad one, so it must not appear in the list.
  const Bytes file = Joined({Header(), FormulaVariable(u"f", kJumpsOutside), kVariable, End()});
  WriteFileBytes(folder / "test.ca", file);
  EXPECT_FALSE(LoadCalculator(*calculator));
  EXPECT_EQ(TheErrorSlot().code, 13);
  ASSERT_EQ(calculator->variables.entries.size(), 1u);
  EXPECT_EQ(calculator->variables.entries[0].name, u"f");
  // Code that fails verification leaves no formula at all, unlike code that merely names a missing
  // variable, which leaves an empty formula.
  EXPECT_EQ(calculator->variables.entries[0].value.type, ValueType::Empty);
}

// Which variables code names is known only once the whole list is read. A formula naming one
// the file lacks, of a variable or of a combobox item, keeps no code; what was kept saves and
// reads back.
TEST_F(CalculatorFileTest, AFormulaNamingAVariableTheFileLacksBecomesTheEmptyFormula) {
  // Index 7 as a 16-bit operand, low byte first. The file below has three variables, 0 to 2, so
  // nothing answers to it.
  const Bytes namesMissing = {OpVariable, 7, 0, OpEnd};
  const Bytes item = Joined({CountedString(u"i"), Cell(FormulaCell()), Cell(NumberCell(1)),
                             LittleEndian(std::uint32_t{4}), namesMissing});
  WriteFileBytes(folder / "test.ca",
                 Joined({Header(), FormulaVariable(u"f", namesMissing, NumberCell(1)),
                         FormulaVariable(u"g", {OpVariable, 2, 0, OpEnd}), kVariable, FormBegin(),
                         Record(9, Joined({I32(0), I32(-1), CountedString(u"c"), I32(1), item})),
                         End()}));
  // The load reports failure, yet all three variables, the form and the combobox are there: this
  // check comes after the records were read, so it does not cut the reading short.
  EXPECT_FALSE(LoadCalculator(*calculator));
  EXPECT_EQ(TheErrorSlot().code, 13);
  ASSERT_EQ(calculator->variables.entries.size(), 3u);
  const ValueCell& f = calculator->variables.entries[0].value;
  ASSERT_EQ(f.type, ValueType::Formula);
  EXPECT_EQ(ValueToText(f).text, u"=");
  // The stored result, 1, goes together with the code that was to have produced it.
  EXPECT_EQ(f.Record()->result.type, ValueType::Empty);
  // g names index 2, which is x, a variable that comes after it in the file; its code must
  // survive.
  EXPECT_EQ(ValueToText(calculator->variables.entries[1].value).text, u"=x");
  EXPECT_EQ(ItemTexts(*calculator), std::vector<std::u16string>{u"i::="});

  ClearError();
  ASSERT_TRUE(SaveCalculator(*calculator));
  Calculator& read = OpenCalculator(calculator, PathFor("test.ca"));
  EXPECT_FALSE(ErrorPending());
  EXPECT_EQ(ValueToText(read.variables.entries[1].value).text, u"=x");
}

TEST_F(CalculatorFileTest, AMissingFileIsAnOpenError) {
  calculator = CreateCalculator(PathFor("missing.ca"));
  EXPECT_FALSE(LoadCalculator(*calculator));
  // Error 11 tells a file that cannot be opened from one that opens but holds bad data, which is
  // 13.
  EXPECT_EQ(TheErrorSlot().code, 11);
}

TEST_F(CalculatorFileTest, ALoadStartedWithAnErrorPendingReadsNothing) {
  WriteFileBytes(folder / "test.ca", Joined({Header(), kVariable, End()}));
  // The file is valid, so the pending error alone stops the load. Its code, 57, must still be in
  // the slot afterwards.
  SetError(Message::CircularReference);
  EXPECT_FALSE(LoadCalculator(*calculator));
  EXPECT_EQ(TheErrorSlot().code, 57);
  EXPECT_TRUE(calculator->variables.entries.empty());
}

TEST_F(CalculatorFileTest, TheCalculatorKeepsThePathItWasOpenedWith) {
  WriteFileBytes(
      folder / "moved.ca",
      Joined({Header(), Record(3, CountedString(u"/elsewhere/Loan.ca")), kVariable, End()}));
  Calculator& read = OpenCalculator(calculator, PathFor("moved.ca"));
  EXPECT_FALSE(ErrorPending());
  EXPECT_EQ(read.path, PathFor("moved.ca"));
  // The title also comes from the path used to open the file; the stored path would have given
  // Loan.
  EXPECT_EQ(read.title, u"moved");
}

// Replaces the process's file size limit for the life of the object.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the code under test can report.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    // Lowers the soft limit and leaves the hard one as it was, because a process without
    // privileges could not raise a lowered hard limit again.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the handler returns, so no write in between can meet the limit
    // with the default action in place.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_;
  void (*previousHandler_)(int);
};

TEST_F(CalculatorFileTest, AFailedWriteLeavesThePreviousFileIntact) {
  AddComputed(u"greeting", u"=\"a text long enough to pass the limit set below\"");
  // Bytes that no save would write, so a file that was replaced or partly overwritten shows at
  // once.
  const Bytes previous(40, 0x42);
  WriteFileBytes(folder / "test.ca", previous);
  {
    // The limit holds for the whole process, so the block ends it before the checks run and the
    // test framework writes its output.
    FileSizeLimit limit(64);
    EXPECT_FALSE(SaveCalculator(*calculator));
  }
  EXPECT_EQ(TheErrorSlot().code, 14);
  EXPECT_EQ(ReadFileBytes(folder / "test.ca"), previous);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no leftovers
}

// A count holds at most 65535 units: a longer title, name or item fails the save, which keeps
// the previous file, instead of storing the text cut; at 65535 units it is stored whole.
TEST_F(CalculatorFileTest, ATextLongerThanAFileHoldsFailsTheSaveInsteadOfBeingCut) {
  InputField& input = AddInput(u"in");
  ComputedField& computed = AddComputed(u"out", u"=in");
  ComboField& combo = AddCombo(u"pick", u"A::1||B::2");
  // The pointers lead into the fields, the items and the variable list. Nothing may be added to
  // these while the loop runs, since a growing vector would move its elements.
  const struct {
    const char* what;
    std::u16string* text;
  } cases[] = {
      {"input field title", &input.title},
      {"computed field title", &computed.title},
      {"combobox title", &combo.title},
      {"combobox item", &combo.items.at(1).text},
      {"variable name", &VariableNamed(u"in").name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restored at the end of the round, so each round has a single text that is too long.
    const std::u16string kept = *c.text;
    ASSERT_TRUE(SaveCalculator(*calculator));
    const Bytes previous = ReadFileBytes(folder / "test.ca");

    *c.text = std::u16string(65536, u'L');
    EXPECT_FALSE(SaveCalculator(*calculator));
    EXPECT_EQ(TheErrorSlot().code, 16);
    ClearError();
    EXPECT_EQ(ReadFileBytes(folder / "test.ca"), previous);
    // The refused save must leave no temporary file beside the calculator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // Takes the 65536 units down to 65535, the longest text that a 16-bit count can state.
    c.text->pop_back();
    ASSERT_TRUE(SaveCalculator(*calculator));
    const Bytes saved = ReadFileBytes(folder / "test.ca");
    const Bytes whole = CountedString(*c.text);
    EXPECT_NE(std::search(saved.begin(), saved.end(), whole.begin(), whole.end()), saved.end());
    *c.text = kept;
  }
}

TEST_F(CalculatorFileTest, AFullDiskIsReportedAsSuch) {
  // On Linux, writes to this device fail as if the disk were full.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  FileStream stream(full);
  const Bytes bytes(100000, 1);
  stream.Write(bytes.data(), bytes.size());
  // Buffered output may fail only when it is flushed, so Close is where a writer learns whether
  // all its bytes arrived.
  EXPECT_FALSE(stream.Close());
  EXPECT_EQ(TheErrorSlot().code, 48);
}

TEST_F(CalculatorFileTest, ATargetThatCannotBeReplacedIsACreationError) {
  const struct {
    const char* what;
    std::filesystem::path target;
  } cases[] = {
      {"missing folder", folder / "missing" / "x.ca"},
      {"a folder in the way", folder / "taken.ca"},
  };
  std::filesystem::create_directory(folder / "taken.ca");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetCalculatorPath(*calculator, FromUtf8(c.target.string()));
    EXPECT_FALSE(SaveCalculator(*calculator));
    // Code 10 means that the file could not be put in place, as opposed to 14 for a write that
    // failed partway.
    EXPECT_EQ(TheErrorSlot().code, 10);
    ClearError();
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.ca"));
  // The one entry is the folder taken.ca: the missing folder was not created, and neither attempt
  // left a temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace
}  // namespace kavel
