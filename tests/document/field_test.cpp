// The field kinds: typed input by kind, comboboxes and their item text, computed fields,
// default names and the select-all switch.
#include <gtest/gtest.h>

#include "engine/conversion.h"
#include "engine/pools.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using testing_support::DocumentTest;
using FieldTest = DocumentTest;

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
      {KindDateTime, u"12", ValueType::Number, u"12", 59},
      {KindDateTime, u"1/2/2006", ValueType::DateTime, u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    InputField& field = AddInput(u"v", c.kind);
    Type(field, u"41");  // a previous value (rejected, but stored, by a date/time field)
    ClearError();
    Type(field, c.text);
    const ValueCell& value = VariableNamed(u"v").value;
    EXPECT_EQ(value.type, c.type);
    if (c.type != ValueType::DateTime) {
      EXPECT_EQ(ValueToText(value), c.value);
    }
    EXPECT_EQ(TheErrorSlot().code, c.error);
    EXPECT_EQ(ControlOf(field).text, c.text);  // the control keeps what was typed
    ClearError();
    DeleteField(TheForm(), 0);
  }
}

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
  field.ShowValue();
  EXPECT_EQ(ControlOf(field).text, u"0.5");
  Type(field, u" 7 ");
  EXPECT_EQ(ControlOf(field).text, u" 7 ");
  EXPECT_EQ(VariableNamed(u"v").value.Double(), 7);
}

TEST_F(FieldTest, ClearingStoresEmptyOrTheFirstItem) {
  InputField& formula = AddInput(u"f", KindFormula);
  ComboField& combo = AddCombo(u"c", u"one::1||two::2");
  Type(formula, u"=3");
  ControlOf(combo).SetSelectedIndex(1);
  CommitInputs(TheForm(), nullptr);
  ASSERT_EQ(VariableNamed(u"c").value.Double(), 2);

  for (const auto& field : TheForm().fields) {
    field->ClearInput();
    field->ReadControl();
  }
  EXPECT_EQ(VariableNamed(u"f").value.type, ValueType::Empty);
  EXPECT_EQ(VariableNamed(u"c").value.Double(), 1);
  EXPECT_EQ(combo.selectedIndex, 0);
}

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
  EXPECT_EQ(combo.items[0].value.type, ValueType::NoValue);
  EXPECT_EQ(combo.items[1].value.type, ValueType::Number);
  EXPECT_EQ(combo.items[2].value.type, ValueType::Formula);
  EXPECT_EQ(combo.items[3].value.type, ValueType::Text);
  EXPECT_EQ(combo.ItemText(), u"Red||Green::2||Blue::=1+1||Word::hello");
}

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
    ControlOf(combo).SetSelectedIndex(c.index);
    combo.ReadControl();
    EXPECT_EQ(combo.selectedIndex, c.index);
    EXPECT_EQ(VariableNamed(u"c").value.type, c.type);
    EXPECT_EQ(ValueToText(VariableNamed(u"c").value), c.text);
  }
  EXPECT_EQ(combo.items[2].value.type, ValueType::Formula);
  EXPECT_EQ(combo.DisplayText(), u"Blue");
}

TEST_F(FieldTest, AnItemFormulaThatDoesNotCompileIsReported) {
  ComboField& combo = TheForm().AddField<ComboField>();
  BindName(combo, u"c");
  EXPECT_FALSE(combo.SetItemText(u"a::=1+||b"));
  EXPECT_EQ(TheErrorSlot().code, 1);
  ASSERT_EQ(combo.items.size(), 2u);
  EXPECT_EQ(combo.items[0].value.type, ValueType::Empty);
}

TEST_F(FieldTest, ComputedFieldsShowErrorsTheyMeet) {
  ComputedField& ratio = AddComputed(u"ratio", u"=1/0");
  ComputedField& reader = AddComputed(u"reader", u"=ratio+1");
  Recalculate(*calculator);
  EXPECT_EQ(ControlOf(ratio).text, u"!!Div0");
  EXPECT_EQ(ControlOf(reader).text, u"!!Div0");
}

TEST_F(FieldTest, AFormulaThatDoesNotCompileLeavesTheVariableEmpty) {
  ComputedField& field = AddComputed(u"f", u"=2");
  EXPECT_FALSE(field.SetFormula(u"=foo"));
  EXPECT_EQ(TheErrorSlot().code, 29);
  EXPECT_EQ(VariableNamed(u"f").value.type, ValueType::Empty);
  ClearError();
  Recalculate(*calculator);
  EXPECT_EQ(ControlOf(field).text, u"");
}

TEST_F(FieldTest, DefaultNames) {
  AddInput(u"a");
  AddInput(u"b");
  AddInput(u"c");
  EXPECT_EQ(TheForm().AddField<InputField>().DefaultName(), u"input4");
  EXPECT_EQ(TheForm().AddField<ComputedField>().DefaultName(), u"computed4");
  EXPECT_EQ(TheForm().AddField<ComboField>().DefaultName(), u"combo4");
  EXPECT_EQ(TheForm().fields[0]->DefaultName(), u"input0");
}

TEST_F(FieldTest, FocusGainSelectsAllUnlessSwitchedOffOnce) {
  InputField& field = AddInput(u"v");
  MemoryControl& control = ControlOf(field);
  control.SetText(u"abc");
  control.SetCaret(1);
  SetSelectAllOnFocus(false);
  field.OnFocusChanged(true);
  EXPECT_EQ(control.caret, 1);
  EXPECT_EQ(control.selectionStart, 1);
  EXPECT_TRUE(SelectAllOnFocus());
  field.OnFocusChanged(true);
  EXPECT_EQ(control.selectionStart, 0);
  EXPECT_EQ(control.caret, 3);
}

TEST_F(FieldTest, EnterCommitsAndReportsThroughTheWindow) {
  InputField& field = AddInput(u"v", KindNumber);
  std::vector<std::int32_t> reported;
  TheForm().reportError = [&] {
    if (ErrorPending()) reported.push_back(TheErrorSlot().code);
    ClearError();
  };
  ControlOf(field).SetText(u"x");
  EXPECT_TRUE(field.OnEnterKey());
  ControlOf(field).SetText(u"1");
  EXPECT_TRUE(field.OnEnterKey());
  EXPECT_EQ(reported, (std::vector<std::int32_t>{58}));
  EXPECT_EQ(VariableNamed(u"v").value.Double(), 1);
  EXPECT_FALSE(AddComputed(u"c", u"=1").OnEnterKey());
}

}  // namespace
}  // namespace kavel
