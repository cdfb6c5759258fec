// A form of hundreds of fields, whose controls are made in blocks as they come near sight: Tab
// goes through the fields in form order however the blocks were made, a field that fails or
// gets the focus out of sight is made and shown, results made after a failed commit show out of
// date too, and a field far down that comes or goes moves the fields below it.
#include <QApplication>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

constexpr std::size_t kFieldCount = 300;

class BigFormTest : public AppTest {
 public:
  // Pairs of an input line and its double, the last one shown only while the first input is
  // not 0.
  void StartWithPairs() {
    WriteCalculator(QStringLiteral("Big.ca"), FieldsStyle::OneLine, [](Form& form) {
      for (std::size_t pair = 0; pair < kFieldCount / 2; ++pair) {
        const std::u16string n = ToU16String(QString::number(pair));
        AddInput(form, u"Amount " + n + u":", u"a" + n, KindNumber);
        ComputedField& doubled =
            AddComputed(form, u"Double " + n + u":", u"d" + n, u"=a" + n + u"*2");
        if (pair + 1 == kFieldCount / 2) doubled.properties.visibleWhen.Set(u"=a0<>0");
      }
    });
    Start();
  }

  QWidget* FocusedControl() { return QApplication::focusWidget(); }
};

TEST_F(BigFormTest, OnlyTheFieldsNearSightHaveControlsAndTabKeepsTheFormsOrder) {
  StartWithPairs();
  ASSERT_NE(ControlWidget(0), nullptr);
  EXPECT_EQ(ControlWidget(kFieldCount - 2), nullptr);
  QTest::keyClick(Edit(0), Qt::Key_End, Qt::ControlModifier);  // the last block is made first
  ASSERT_NE(ControlWidget(kFieldCount - 2), nullptr);
  QTest::keyClick(Edit(0), Qt::Key_Home, Qt::ControlModifier);
  Edit(0)->setFocus();
  QTRY_VERIFY(Edit(0)->hasFocus());
  for (std::size_t field = 1; field < 120; ++field) {
    QTest::keyClick(FocusedControl(), Qt::Key_Tab);
    ASSERT_EQ(FocusedControl(), ControlWidget(field)) << field;
  }
  for (std::size_t field = 118; field > 100; --field) {
    QTest::keyClick(FocusedControl(), Qt::Key_Backtab);
    ASSERT_EQ(FocusedControl(), ControlWidget(field)) << field;
  }
}

// The failing field is far down: it gets its control, the focus and the caret; the results made
// once the form is scrolled there are out of date as those made before.
TEST_F(BigFormTest, AFarFieldThatFailsIsMadeAndResultsMadeLaterShowOutOfDate) {
  StartWithPairs();
  const std::size_t far = kFieldCount - 4;
  TheForm().fields[far]->EditText(u"12x");
  TypeAndEnter(0, QStringLiteral("1"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  ASSERT_NE(Edit(far), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), Edit(far));
  EXPECT_TRUE(dynamic_cast<ChildControl*>(TheForm().fields[1]->View())->ShowsOutOfDate());
  EXPECT_TRUE(dynamic_cast<ChildControl*>(TheForm().fields[far + 1]->View())->ShowsOutOfDate());
}

// The last field's visibleWhen reads the first input: hidden at 0, it takes no room.
TEST_F(BigFormTest, AFieldFarDownThatComesAndGoesReflowsTheForm) {
  StartWithPairs();
  TypeAndEnter(0, QStringLiteral("0"));
  const int without = Main().View().ContentHeight();
  TypeAndEnter(0, QStringLiteral("5"));
  QTRY_VERIFY(Main().View().ContentHeight() > without);
  QTest::keyClick(Edit(0), Qt::Key_End, Qt::ControlModifier);
  ASSERT_NE(Edit(kFieldCount - 1), nullptr);
  EXPECT_EQ(Edit(kFieldCount - 1)->text(), QStringLiteral("0"));
  EXPECT_TRUE(Edit(kFieldCount - 1)->isVisible());
}

}  // namespace
}  // namespace kavel::ui_testing
