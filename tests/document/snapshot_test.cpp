// Snapshots in the file's records: every change a user can make to the calculator is put back
// exactly, in place, whatever error is pending.
#include "document/snapshot.h"

#include "document/field_kinds.h"
#include "document/field_view.h"
#include "formula/value_text.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using namespace testing_support;

class SnapshotTest : public DocumentTest {
 protected:
  // Inputs of each kind, a combobox whose item is a formula, and results reading them.
  void FillLoan() {
    InputField& amount = AddInput(u"amount", KindNumber);
    AddCombo(u"years", u"Ten::10||Twenty::=4*5");
    AddComputed(u"pay", u"=Pmt(0.05/12,years*12,-amount)");
    AddComputed(u"label", u"=\"Pay \"&pay");
    Type(amount, u"1000");
  }
};

TEST_F(SnapshotTest, EveryChangeToTheCalculatorIsPutBack) {
  FillLoan();
  const std::optional<CalculatorSnapshot> before = TakeSnapshot(*calculator);
  ASSERT_TRUE(before);
  const std::u16string shown = ValueToText(VariableNamed(u"label").value).text;

  const struct {
    const char* change;
    std::function<void(Form&)> make;
  } changes[] = {
      {"title", [](Form& form) { form.fields[0]->title = u"Sum:"; }},
      {"rename", [](Form& form) { BindName(*form.fields[0], u"sum"); }},
      {"new variable", [](Form& form) { BindName(*form.fields[2], u"fresh"); }},
      {"formula", [](Form& form) { As<ComputedField>(*form.fields[2])->SetFormula(u"=1+"); }},
      {"items", [](Form& form) { As<ComboField>(*form.fields[1])->SetItemText(u"A||B::2"); }},
      {"kind", [](Form& form) { As<InputField>(*form.fields[0])->kind = KindFormula; }},
      {"added", [](Form& form) { AddField(form, FieldKind::Input); }},
      {"deleted", [](Form& form) { DeleteField(form, 1); }},
      {"moved", [](Form& form) { std::swap(form.fields[0], form.fields[3]); }},
      {"style", [](Form& form) { form.fieldsStyle = FieldsStyle::TwoLines; }},
  };
  Form* const form = calculator->form.get();
  for (const auto& change : changes) {
    SCOPED_TRACE(change.change);
    change.make(*form);
    ClearError();
    RestoreSnapshot(*calculator, *before);
    EXPECT_EQ(calculator->form.get(), form);
    EXPECT_EQ(TakeSnapshot(*calculator), before);
    Recalculate(*calculator);
    EXPECT_EQ(ValueToText(VariableNamed(u"label").value).text, shown);
    EXPECT_FALSE(ErrorPending());
  }
}

// A view that, as it goes with its field, looks at the form as the window does when the control
// it destroys had the focus: every place must hold a whole field, the one going no longer among
// them.
class FormWatchingView : public FieldView {
 public:
  FormWatchingView(const Form& form, const Field& own, std::vector<std::string>& seen)
      : form_(form), own_(own), seen_(seen) {}
  ~FormWatchingView() override {
    for (const auto& field : form_.fields) {
      if (field == nullptr) seen_.push_back("an empty place");
      else if (field.get() == &own_) seen_.push_back("the field going");
    }
  }
  void ShowText(std::u16string_view) override {}
  void ShowItems(std::span<const std::u16string>) override {}
  void ShowSelection(int) override {}

 private:
  const Form& form_;
  const Field& own_;
  std::vector<std::string>& seen_;
};

TEST_F(SnapshotTest, AFieldGoesOnlyOnceTheFormIsWholeWithoutIt) {
  FillLoan();
  const std::optional<CalculatorSnapshot> before = TakeSnapshot(*calculator);
  ASSERT_TRUE(before);
  const struct {
    const char* change;
    std::function<void(Form&)> make;
  } removals[] = {
      {"deleted", [](Form& form) { DeleteField(form, 0); }},
      {"restored", [this, &before](Form&) { RestoreSnapshot(*calculator, *before); }},
  };
  for (const auto& removal : removals) {
    SCOPED_TRACE(removal.change);
    Form& form = TheForm();
    std::vector<std::string> seen;
    Field& first = *form.fields[0];
    first.AttachView(std::make_unique<FormWatchingView>(form, first, seen));
    removal.make(form);
    EXPECT_EQ(seen, std::vector<std::string>{});
  }
}

// The error a command still has to report survives the restore, and does not stop the reading.
TEST_F(SnapshotTest, APendingErrorStaysPendingAndTheRestoreIsWhole) {
  FillLoan();
  const std::optional<CalculatorSnapshot> before = TakeSnapshot(*calculator);
  ASSERT_TRUE(before);
  DeleteField(TheForm(), 0);
  SetErrorAt(Message::UnknownName, 7);
  RestoreSnapshot(*calculator, *before);
  EXPECT_EQ(TheErrorSlot().code, static_cast<std::int32_t>(Message::UnknownName));
  EXPECT_EQ(TheErrorSlot().position, 7);
  EXPECT_EQ(TheForm().fields.size(), 4u);
  EXPECT_EQ(TakeSnapshot(*calculator), before);
}

// A commit changes fields' values and selections; their snapshots put each back in place, with
// the view the field has, and the calculator is what it was.
TEST_F(SnapshotTest, AFieldIsPutBackInPlaceAsACommitFoundIt) {
  FillLoan();
  Form& form = TheForm();
  const std::optional<CalculatorSnapshot> whole = TakeSnapshot(*calculator);
  std::vector<std::optional<FieldSnapshot>> before;
  for (const auto& field : form.fields) before.push_back(TakeFieldSnapshot(*field));
  const FieldView* amountView = form.fields[0]->View();
  const int shownItem = ViewOf(*form.fields[1]).selectedIndex;

  form.fields[0]->EditText(u"=2500");
  form.fields[1]->PickItem(1);
  ASSERT_EQ(CommitInputs(form), std::nullopt);
  ASSERT_NE(TakeSnapshot(*calculator), whole);
  for (std::size_t i = 0; i < 2; ++i) RestoreFieldSnapshot(*form.fields[i], *before[i]);
  Recalculate(*calculator);

  EXPECT_EQ(TakeSnapshot(*calculator), whole);
  EXPECT_EQ(form.fields[0]->View(), amountView);
  EXPECT_EQ(ViewOf(*form.fields[0]).text, u"1000");  // the value, not what was typed
  EXPECT_EQ(As<ComboField>(*form.fields[1])->items.size(), 2u);
  EXPECT_EQ(ViewOf(*form.fields[1]).selectedIndex, shownItem);
}

// A name too long for a file cannot be snapshotted; the attempt reports nothing.
TEST_F(SnapshotTest, ACalculatorThatCannotBeWrittenHasNoSnapshot) {
  AddInput(std::u16string(70000, u'a'));
  EXPECT_FALSE(TakeSnapshot(*calculator));
  EXPECT_FALSE(ErrorPending());
}

}  // namespace
}  // namespace kavel
