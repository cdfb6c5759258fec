// The field kinds: typed input by kind, comboboxes and their item text, computed fields,
// default names and pending input.
#include <gtest/gtest.h>

#include "document/field_kinds.h"
#include "document/records.h"
#include "engine/pools.h"
#include "formula/value_text.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using testing_support::DocumentTest;
using FieldTest = DocumentTest;

// A formula input compiles its text with or without "=", while the other kinds need the sign. Text
// that a Number input refuses is stored as a Text along with the error. Without a percent format
// -5% is read as -5, not -0.05.
TEST_F(FieldTest, TypedTextBecomesAValueByTheInputKind) {
  const struct {
    InputKind kind;
    std::u16string_view text;
    ValueType type;
    std::u16string_view value;  // the variable's value as text
    std::int32_t error;
  } cases[] = {
      {KindFormula, u"2+3", ValueType::Number, u"5", 0},
      {KindFormula, u"", ValueType::Empty, u"", 0},
      {KindAnyValue, u"2+3", ValueType::Text, u"2+3", 0},
      {KindAnyValue, u"=2+3", ValueType::Number, u"5", 0},
      {KindAnyValue, u"'12", ValueType::Text, u"12", 0},
      {KindAnyValue, u"TRUE", ValueType::Logical, u"true", 0},
      {KindAnyValue, u"=1+", ValueType::Empty, u"", 1},
      {KindNumber, u"", ValueType::Empty, u"", 0},
      {KindNumber, u"-5%", ValueType::Number, u"-5", 0},
      {KindNumber, u"abc", ValueType::Text, u"abc", 58},
      // A Number input takes digits grouped in threes; any other input keeps such a text.
      {KindNumber, u"250,000", ValueType::Number, u"250000", 0},
      {KindNumber, u"-1 500.5", ValueType::Number, u"-1500.5", 0},
      {KindNumber, u"1,5", ValueType::Text, u"1,5", 58},
      {KindAnyValue, u"250,000", ValueType::Text, u"250,000", 0},
      {KindDateTime, u"12", ValueType::Number, u"12", 59},
      {KindDateTime, u"1/2/2006", ValueType::DateTime, u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    InputField& field = AddInput(u"v", c.kind);
    // The old value matters for the rows that expect Empty: without it they would pass even if
    // nothing had been stored.
    Type(field, u"41");  // a previous value (rejected, but stored, by a date/time field)
    ClearError();
    Type(field, c.text);
    const ValueCell& value = VariableNamed(u"v").value;
    EXPECT_EQ(value.type, c.type);
    // The date row leaves its text blank in the table, so only its type and error code are
    // compared.
    if (c.type != ValueType::DateTime) {
      EXPECT_EQ(ValueToText(value).text, c.value);
    }
    EXPECT_EQ(TheErrorSlot().code, c.error);
    EXPECT_EQ(field.Input(), c.text);  // the line keeps what was typed
    ClearError();
    // The next row adds a field named v again, so this one has to go first. It is the only field
    // on the form, hence index 0.
    DeleteField(TheForm(), 0);
  }
}

// A formula input differs here from a KindAnyValue input, where the same =1+ leaves the variable
// Empty.
TEST_F(FieldTest, AFormulaLineThatDoesNotCompileKeepsItsValue) {
  InputField& field = AddInput(u"v", KindFormula);
  Type(field, u"=6*7");
  Type(field, u"=1+");
  EXPECT_EQ(TheErrorSlot().code, 1);
  EXPECT_EQ(VariableNamed(u"v").value.Double(), 42);
}

TEST_F(FieldTest, AnInputLineShowsWhatWasTypedElseItsValue) {
  InputField& field = AddInput(u"v");
  VariableNamed(u"v").value = NumberCell(0.5);
  // The value was put straight into the variable, so the view learns of it only through this call.
  // Nothing was typed yet, so the line falls back to the value.
  field.ShowValue();
  EXPECT_EQ(ViewOf(field).text, u"0.5");
  Type(field, u" 7 ");
  // The line keeps the spaces as typed although the stored value is plain 7.
  EXPECT_EQ(ViewOf(field).text, u" 7 ");
  EXPECT_EQ(VariableNamed(u"v").value.Double(), 7);
}

TEST_F(FieldTest, ClearingStoresEmptyOrTheFirstItem) {
  InputField& formula = AddInput(u"f", KindFormula);
  ComboField& combo = AddCombo(u"c", u"one::1||two::2");
  Type(formula, u"=3");
  combo.PickItem(1);
  CommitInputs(TheForm());
  ASSERT_EQ(VariableNamed(u"c").value.Double(), 2);

  for (const auto& field : TheForm().fields) {
    field->ClearInput();
    // ClearInput only changes the pending input; ReadInput is what stores it. The combobox goes
    // back to its first item, with the value 1, and not to no selection.
    field->ReadInput();
  }
  EXPECT_EQ(VariableNamed(u"f").value.type, ValueType::Empty);
  EXPECT_EQ(VariableNamed(u"c").value.Double(), 1);
  EXPECT_EQ(combo.selectedIndex, 0);
}

// Two bars separate items, and "::" parts an item's text from its value. Four bars in a row
// enclose an item with an empty text, a separator at the very end adds no item, and a single bar
// is an ordinary character.
TEST_F(FieldTest, ItemTextGivesItems) {
  const struct {
    std::u16string_view itemText;
    std::vector<std::u16string_view> texts;
  } cases[] = {
      {u"Red||Green::2||Blue::=1+1", {u"Red", u"Green", u"Blue"}},
      {u"a||||b", {u"a", u"", u"b"}},
      {u"a|b", {u"a|b"}},
      {u"a||", {u"a"}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.itemText));
    ComboField& combo = AddCombo(u"c", c.itemText);
    ASSERT_EQ(combo.items.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(combo.items[i].text, c.texts[i]);
    DeleteField(TheForm(), 0);
  }
}

TEST_F(FieldTest, ItemValuesAndTheItemTextWrittenBack) {
  ComboField& combo = AddCombo(u"c", u"Red||Green::2||Blue::=1+1||Word::hello");
  // An item without "::" is marked NoValue, which keeps it apart from one whose value is empty,
  // and lets ItemText() write it back without a "::" part.
  EXPECT_EQ(combo.items[0].value.type, ValueType::NoValue);
  EXPECT_EQ(combo.items[1].value.type, ValueType::Number);
  EXPECT_EQ(combo.items[2].value.type, ValueType::Formula);
  EXPECT_EQ(combo.items[3].value.type, ValueType::Text);
  EXPECT_EQ(combo.ItemText().text, u"Red||Green::2||Blue::=1+1||Word::hello");
  EXPECT_FALSE(combo.ItemText().cut);
}

// An item whose formula is too long to print makes the whole item text cut; writing it back
// reports nothing by itself.
TEST_F(FieldTest, TheItemTextIsCutWhenAnItemsFormulaIsTooLongToPrint) {
  // With the equals sign and the two quotes around 997 letters the formula is exactly 1000
  // characters long. It still compiles; only printing it falls short.
  const std::u16string longFormula = u"=\"" + std::u16string(997, u'x') + u"\"";
  ComboField& combo = AddCombo(u"c", u"Short::=1+1||Long::" + longFormula);
  ASSERT_EQ(combo.items[1].value.type, ValueType::Formula);
  const PrintedText written = combo.ItemText();
  EXPECT_TRUE(written.cut);
  // What comes before the long formula is kept, the first item in full and the second item's own
  // text.
  EXPECT_TRUE(written.text.starts_with(u"Short::=1+1||Long::"));
  EXPECT_FALSE(ErrorPending());
}

// An item without a value stores its text, so index 0 gives Red. The last two rows go from no
// selection back to the formula item: -1 empties the variable, so the final 2 can only come from
// running the formula again.
TEST_F(FieldTest, SelectingAnItemStoresItsValue) {
  ComboField& combo = AddCombo(u"c", u"Red||Green::2||Blue::=1+1");
  const struct {
    int index;
    ValueType type;
    std::u16string_view text;
  } cases[] = {
      {0, ValueType::Text, u"Red"},
      {1, ValueType::Number, u"2"},
      {2, ValueType::Number, u"2"},  // the formula's result, not the formula
      {-1, ValueType::Empty, u""},
      {2, ValueType::Number, u"2"},  // the item's own record runs again
  };
  for (const auto& c : cases) {
    combo.PickItem(c.index);
    combo.ReadInput();
    EXPECT_EQ(combo.selectedIndex, c.index);
    EXPECT_EQ(VariableNamed(u"c").value.type, c.type);
    EXPECT_EQ(ValueToText(VariableNamed(u"c").value).text, c.text);
  }
  // Picking the item must not overwrite its formula with the result 2, or it could not be run
  // again.
  EXPECT_EQ(combo.items[2].value.type, ValueType::Formula);
  // The field displays the item's text, not the stored value.
  EXPECT_EQ(combo.DisplayText(), u"Blue");
}

// The item text is set directly here so that its false result can be checked. A bad formula does
// not stop the reading: both items are made, and the broken one gets an Empty value, not NoValue.
TEST_F(FieldTest, AnItemFormulaThatDoesNotCompileIsReported) {
  ComboField& combo = TheForm().AddField<ComboField>();
  BindName(combo, u"c");
  EXPECT_FALSE(combo.SetItemText(u"a::=1+||b"));
  EXPECT_EQ(TheErrorSlot().code, 1);
  ASSERT_EQ(combo.items.size(), 2u);
  EXPECT_EQ(combo.items[0].value.type, ValueType::Empty);
}

// An error is a value like any other in a formula: ratio+1 meets the error in ratio and passes it
// on, so both fields show the same text.
TEST_F(FieldTest, ComputedFieldsShowErrorsTheyMeet) {
  ComputedField& ratio = AddComputed(u"ratio", u"=1/0");
  ComputedField& reader = AddComputed(u"reader", u"=ratio+1");
  Recalculate(*calculator);
  EXPECT_EQ(ViewOf(ratio).text, u"!!Div0");
  EXPECT_EQ(ViewOf(reader).text, u"!!Div0");
}

TEST_F(FieldTest, AFormulaThatDoesNotCompileLeavesTheVariableEmpty) {
  ComputedField& field = AddComputed(u"f", u"=2");
  // The failed formula also takes the place of the old one: the variable is emptied at once, and
  // the recalculation below shows an empty text and not 2 again.
  EXPECT_FALSE(field.SetFormula(u"=foo"));
  EXPECT_EQ(TheErrorSlot().code, 29);
  EXPECT_EQ(VariableNamed(u"f").value.type, ValueType::Empty);
  ClearError();
  Recalculate(*calculator);
  EXPECT_EQ(ViewOf(field).text, u"");
}

TEST_F(FieldTest, DefaultNames) {
  AddInput(u"a");
  AddInput(u"b");
  AddInput(u"c");
  // The three fields added here stay unnamed, and each gets the number 4 although the form grows
  // with every line, so the number is not simply the count of fields. The kind decides the word
  // before it. The first field, already named, gives 0.
  EXPECT_EQ(TheForm().AddField<InputField>().DefaultName(), u"input4");
  EXPECT_EQ(TheForm().AddField<ComputedField>().DefaultName(), u"computed4");
  EXPECT_EQ(TheForm().AddField<ComboField>().DefaultName(), u"combo4");
  EXPECT_EQ(TheForm().fields[0]->DefaultName(), u"input0");
}

// What a view reports is the field's pending input until it is read; showing the value again
// drops what was not read.
TEST_F(FieldTest, EditsWaitInTheFieldUntilRead) {
  InputField& line = AddInput(u"v", KindNumber);
  ComboField& combo = AddCombo(u"c", u"one::1||two::2");
  // Showing the values first gives the combobox its selection of index 0, the state that the
  // unread pick below must leave alone.
  Recalculate(*calculator);
  line.EditText(u"5");
  combo.PickItem(1);
  EXPECT_EQ(VariableNamed(u"v").value.type, ValueType::Empty);
  EXPECT_EQ(combo.selectedIndex, 0);
  line.ReadInput();
  combo.ReadInput();
  EXPECT_EQ(VariableNamed(u"v").value.Double(), 5);
  EXPECT_EQ(VariableNamed(u"c").value.Double(), 2);

  line.EditText(u"6");
  combo.PickItem(0);
  // Showing the values again throws away the unread 6 and the pick of the first item, so the line
  // returns to 5 and the combobox view to index 1.
  Recalculate(*calculator);
  EXPECT_EQ(line.Input(), u"5");
  EXPECT_EQ(ViewOf(line).text, u"5");
  EXPECT_EQ(ViewOf(combo).selectedIndex, 1);
  // Nothing is pending any more, so this commit changes nothing. Had the edits survived, the
  // variables would now hold 6 and 1.
  CommitInputs(TheForm());
  EXPECT_EQ(VariableNamed(u"v").value.Double(), 5);
  EXPECT_EQ(VariableNamed(u"c").value.Double(), 2);
}

// Each row of the kind table makes fields of its own kind, and is found by its tag and its name.
TEST_F(FieldTest, TheKindTableMakesAndFindsEveryKind) {
  // The loop runs over the table itself, so a row added there is tested without a change here. The
  // lookups are compared by address: they must return the table's own row, not an equal copy.
  for (const FieldKindRow& row : kFieldKinds) {
    SCOPED_TRACE(row.jsonName);
    const Field& field = AddField(TheForm(), row.kind);
    EXPECT_EQ(field.Kind(), row.kind);
    EXPECT_EQ(KindRowForTag(row.recordTag), &row);
    EXPECT_EQ(KindRowNamed(row.jsonName), &row);
    EXPECT_EQ(&KindRow(row.kind), &row);
  }
  // An unknown tag or name gives a null pointer, which callers have to check. TagVariable marks a
  // record that is not a field, and "Field" names no kind.
  EXPECT_EQ(KindRowForTag(TagVariable), nullptr);
  EXPECT_EQ(KindRowNamed("Field"), nullptr);
}

}  // namespace
}  // namespace kavel
