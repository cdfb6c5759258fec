// Keeping the user's place on a long form: the Field menu after a message box, the focused field
// always in view, page keys and the wheel, and a form that reflows with the window's width.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "shell/settings.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

// A message box as the desktop gives one: it takes the focus while it is up, and the window
// manager hands the focus back to the main window only after the box has gone.
class FocusTakingPrompts : public RecordingPrompts {
 public:
  void ShowMessage(QWidget* owner, const QString& text, const QString& detail,
                   const QString& caption) override {
    RecordingPrompts::ShowMessage(owner, text, detail, caption);
    QPushButton box(QStringLiteral("OK"));
    box.show();
    box.activateWindow();
    box.setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
    box.hide();
    QWidget* window = owner != nullptr ? owner->window() : nullptr;
    QTimer::singleShot(0, window, [window] { window->activateWindow(); });
  }
};

class FocusScrollTest : public AppTest {
 public:
  // True when all of the widget shows in the field area.
  bool FullyShown(QWidget* widget) {
    const QRect shown = InFieldArea(widget);
    return shown.top() >= 0 && shown.bottom() < Main().View().ClientHeight();
  }
  int Maximum() { return Main().View().ContentHeight() - Main().View().ClientHeight(); }
};

TEST_F(FocusScrollTest, FieldMenuFollowsTheFocusBackFromAMessageBox) {
  FocusTakingPrompts boxes;
  SetPrompts(&boxes);
  Start();
  Edit(0)->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Edit(0)->hasFocus(); }));
  // Commands that the built-in calculator answers with an error box.
  for (const kavel::Command command : {Command::Edit, Command::Options}) {
    Command(command);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Edit(0)->hasFocus(); })) << command;
    EXPECT_TRUE(Main().IsMenuItemEnabled(Command::ClearField)) << command;
    EXPECT_TRUE(Main().IsMenuItemEnabled(Command::InsertFunction)) << command;
  }
  EXPECT_EQ(boxes.messages.size(), 2u);
  // The box of an error that Enter caused.
  TypeAndEnter(0, QStringLiteral("2*nope"));
  ASSERT_EQ(boxes.messages.back().text, QStringLiteral("Unknown name"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Edit(0)->hasFocus(); }));
  EXPECT_TRUE(Main().IsMenuItemEnabled(Command::InsertFunction));
  // Focus moved by the user, with no command at all.
  Edit(1)->setFocus();
  EXPECT_FALSE(Main().IsMenuItemEnabled(Command::ClearField));
  Edit(0)->setFocus();
  EXPECT_TRUE(Main().IsMenuItemEnabled(Command::ClearField));
  SetPrompts(&prompts);
}

// Tab and Shift+Tab through all fifteen fields, round to the start: each field that gets the
// focus shows in full, label included.
TEST_F(FocusScrollTest, TabScrollsEachFocusedFieldIntoView) {
  WriteFifteenFieldCalculator();
  Start();
  ASSERT_GT(Maximum(), 0);
  for (const Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
    Edit(0)->setFocus();
    for (int step = 0; step < 16; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, direction);
      QWidget* focused = QApplication::focusWidget();
      ASSERT_TRUE(Main().View().FieldArea()->isAncestorOf(focused)) << step;
      EXPECT_TRUE(FullyShown(focused)) << step << " " << direction;
    }
  }
  Edit(0)->setFocus();
  EXPECT_EQ(Main().View().ScrollPosition(), 0);  // the first field's top margin shows too
}

// A click on a field cut off by the bottom edge brings all of it into view.
TEST_F(FocusScrollTest, ClickOnAPartlyHiddenFieldScrollsItIntoView) {
  WriteFifteenFieldCalculator();
  Start();
  auto cutOff = [&]() -> QWidget* {
    for (std::size_t i = 0; i < TheForm().fields.size(); ++i) {
      const QRect shown = InFieldArea(ControlWidget(i));
      if (shown.top() < Main().View().ClientHeight() && shown.bottom() >= Main().View().ClientHeight()) {
        return ControlWidget(i);
      }
    }
    return nullptr;
  };
  for (int position = 0; cutOff() == nullptr && position <= Maximum(); position += 5) {
    Main().View().ScrollBar()->setValue(position);
  }
  QWidget* field = cutOff();
  ASSERT_NE(field, nullptr);
  QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(field->hasFocus());
  EXPECT_TRUE(FullyShown(field));
}

// The field that failed gets the focus and comes into view, whether the commit started in
// another field or in that very field scrolled out of sight.
TEST_F(FocusScrollTest, FieldThatFailsComesIntoView) {
  WriteFifteenFieldCalculator();
  Start();
  const struct {
    const char* name;
    std::size_t committedIn;
  } cases[] = {{"from the last input line", 11}, {"from the failing line itself", 1}};
  for (const auto& c : cases) {
    prompts.messages.clear();
    Type(1, QStringLiteral("abc"));
    Edit(c.committedIn)->setFocus();
    QTest::keyClick(Edit(c.committedIn), Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(Main().View().ScrollPosition(), Maximum()) << c.name;
    ASSERT_FALSE(FullyShown(Edit(1))) << c.name;
    QTest::keyClick(Edit(c.committedIn), Qt::Key_Return);
    ASSERT_EQ(prompts.messages.size(), 1u) << c.name;
    EXPECT_TRUE(Edit(1)->hasFocus()) << c.name;
    EXPECT_TRUE(FullyShown(Edit(1))) << c.name;
  }
}

// PageDown and PageUp move by the client height less 10 up to either end, Ctrl+End and
// Ctrl+Home go to the ends; in a combobox too, whose selection stays.
TEST_F(FocusScrollTest, PageKeysScrollTheForm) {
  WriteFifteenFieldCalculator();
  Start();
  Main().Handle()->resize(Main().Handle()->width(), 240);
  QCoreApplication::processEvents();
  const int page = Main().View().ClientHeight() - kPageOverlap;
  const int maximum = Maximum();
  ASSERT_GT(maximum, page / 2);
  for (QWidget* keys : {static_cast<QWidget*>(Edit(0)), static_cast<QWidget*>(List(2))}) {
    keys->setFocus();
    const int selection = List(2)->currentIndex();
    const struct {
      Qt::Key key;
      Qt::KeyboardModifier modifier;
      int position;
    } steps[] = {
        {Qt::Key_PageDown, Qt::NoModifier, std::min(page, maximum)},
        {Qt::Key_PageDown, Qt::NoModifier, std::min(2 * page, maximum)},
        {Qt::Key_Home, Qt::ControlModifier, 0},
        {Qt::Key_End, Qt::ControlModifier, maximum},
        {Qt::Key_PageDown, Qt::NoModifier, maximum},
        {Qt::Key_PageUp, Qt::NoModifier, std::max(0, maximum - page)},
        {Qt::Key_Home, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 0},
    };
    for (const auto& step : steps) {
      QTest::keyClick(keys, step.key, step.modifier);
      EXPECT_EQ(Main().View().ScrollPosition(), step.position) << step.key;
      EXPECT_EQ(Main().View().ScrollBar()->value(), step.position) << step.key;
    }
    EXPECT_EQ(List(2)->currentIndex(), selection);
    EXPECT_TRUE(keys->hasFocus());
  }
}

// A wheel turned over a combobox on its way down a form scrolls the form; the selection and
// the results stay as they were.
TEST_F(FocusScrollTest, WheelOverAnUnfocusedComboboxScrollsTheForm) {
  WriteFifteenFieldCalculator();
  Start();
  Edit(0)->setFocus();
  const QString months = Edit(3)->text();
  const QPointF inside(List(2)->width() / 2.0, List(2)->height() / 2.0);
  QWheelEvent down(inside, List(2)->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(List(2), &down);
  EXPECT_EQ(List(2)->currentIndex(), 0);
  EXPECT_EQ(Edit(3)->text(), months);
  EXPECT_GT(Main().View().ScrollPosition(), 0);
  EXPECT_TRUE(Edit(0)->hasFocus());
}

// The form is laid out for the client width the window has now: a narrow window puts the titles
// above their controls, a wide one beside them, and no control runs under the scroll bar.
class ReflowTest : public AppTest, public ::testing::WithParamInterface<int> {
 protected:
  int S(int length) const { return Scaled(length, GetParam()); }
};

TEST_P(ReflowTest, FieldsFollowTheWindowWidth) {
  const std::u16string title = u"Monthly payment due at month end:";
  WriteCalculator(QStringLiteral("Reflow.ca"), FieldsStyle::Auto, [&](Form& form) {
    AddInput(form, u"Rate:", u"yearly", KindNumber);
    AddComputed(form, title, u"pay", u"=yearly*2");
  });
  Start(GetParam());
  QWidget* frame = Main().Handle();
  const int labelColumn = TextExtent(Main().View().FieldArea()->font(), title) + S(4);
  const int narrowest = std::max(TextExtent(Main().View().FieldArea()->font(), u"-123.40") + S(20), S(40));
  const struct {
    int width;  // the window's, at 96 pixels per inch
    bool titlesBeside;
  } widths[] = {{240, false}, {900, true}, {240, false}};
  for (const auto& w : widths) {
    frame->resize(S(w.width), frame->height());
    QCoreApplication::processEvents();
    const int fieldWidth = Main().View().FieldArea()->width();
    ASSERT_EQ(labelColumn <= fieldWidth - narrowest, w.titlesBeside) << w.width;
    const QRect control = ControlWidget(1)->geometry();
    const int beside = S(StyleSpacing(Qt::Horizontal));
    const int below = S(StyleSpacing(Qt::Vertical));
    if (w.titlesBeside) {
      EXPECT_EQ(control,
                QRect(S(8) + beside + labelColumn, S(8) + S(23) + S(8),
                      std::min(fieldWidth - 2 * S(8) - beside - labelColumn, S(400)), S(23)));
    } else {
      EXPECT_EQ(control, QRect(S(8), S(8) + 2 * (S(16) + below) + S(23) + S(8),
                               std::min(fieldWidth - S(8), S(400)), S(23)));
    }
    EXPECT_LE(control.right(), fieldWidth) << w.width;
    for (QLabel* label : Main().View().FieldArea()->findChildren<QLabel*>()) {
      EXPECT_EQ(label->text().isEmpty(), false);
      EXPECT_LE(label->geometry().right(), fieldWidth) << w.width;
    }
  }
}

// Reflowing a scrolled form keeps the fields where the scroll position puts them.
TEST_P(ReflowTest, ReflowKeepsTheScrollPosition) {
  WriteFifteenFieldCalculator();
  Start(GetParam());
  QTest::keyClick(Edit(0), Qt::Key_PageDown);
  const int position = Main().View().ScrollPosition();
  ASSERT_GT(position, 0);
  QWidget* frame = Main().Handle();
  frame->resize(frame->width() + S(200), frame->height());
  QCoreApplication::processEvents();
  EXPECT_EQ(Main().View().ScrollPosition(), position);
  EXPECT_EQ(InFieldArea(ControlWidget(0)).y(), S(8) - position);
}

INSTANTIATE_TEST_SUITE_P(Dpi, ReflowTest, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

// Each way a field out of sight comes into it.
struct BringIntoSight {
  const char* name;
  std::function<void(FocusScrollTest&)> bring;
};

class OutOfSightTest : public FocusScrollTest,
                       public ::testing::WithParamInterface<BringIntoSight> {
 public:
  // The widget in the window as shown is the widget as it would be drawn afresh.
  bool ShownAsDrawn(QWidget* widget) {
    QCoreApplication::processEvents();
    QWidget* frame = Main().Handle();
    const QRect place(widget->mapTo(frame, QPoint(0, 0)), widget->size());
    const QImage shown = frame->screen()->grabWindow(frame->winId()).toImage().copy(place);
    const QImage drawn = frame->grab().toImage().copy(place);
    return shown.convertToFormat(QImage::Format_RGB32) ==
           drawn.convertToFormat(QImage::Format_RGB32);
  }
};

// Results that change in sight are repainted, and so are those that changed while out of sight
// once they come into it.
TEST_P(OutOfSightTest, ResultsShowTheirNewValuesInSight) {
  WriteCalculator(QStringLiteral("Long.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"Amount:", u"amount", KindNumber);
    for (int k = 1; k < 40; ++k) {
      const std::u16string number = ToU16String(QString::number(k));
      AddComputed(form, u"Times " + number + u":", u"times" + number, u"=amount*" + number);
    }
    // The formulas name the input, so it was made first; it shows last.
    std::rotate(form.fields.begin(), form.fields.begin() + 1, form.fields.end());
  });
  Start();
  const std::size_t input = TheForm().fields.size() - 1;
  ASSERT_TRUE(FullyShown(Edit(input)));  // the focus, on the first line that takes input
  TypeAndEnter(input, QStringLiteral("3"));
  EXPECT_EQ(Edit(input - 1)->text(), QStringLiteral("117"));
  EXPECT_TRUE(ShownAsDrawn(Edit(input - 1)));

  ASSERT_FALSE(FullyShown(Edit(0)));
  GetParam().bring(*this);
  QCoreApplication::processEvents();
  ASSERT_TRUE(FullyShown(Edit(0)));
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("3"));
  EXPECT_TRUE(ShownAsDrawn(Edit(0)));
}

INSTANTIATE_TEST_SUITE_P(Ways, OutOfSightTest,
                         ::testing::Values(BringIntoSight{"ScrolledToTheTop",
                                                          [](FocusScrollTest& t) {
                                                            QTest::keyClick(t.Edit(39),
                                                                            Qt::Key_Home,
                                                                            Qt::ControlModifier);
                                                          }},
                                           BringIntoSight{"WindowMadeTaller",
                                                          [](FocusScrollTest& t) {
                                                            t.Main().Handle()->resize(
                                                                t.Main().Handle()->width(), 1400);
                                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusScrollTest, WindowKeepsAMinimumSize) {
  Start();
  QWidget* frame = Main().Handle();
  frame->resize(20, 20);
  QCoreApplication::processEvents();
  EXPECT_GE(frame->width(), 240);
  EXPECT_GE(frame->height(), 200);
}

TEST_F(FocusScrollTest, WindowSizeAndPlaceAreKeptBetweenRuns) {
  Start();
  QWidget* frame = Main().Handle();
  frame->setGeometry(70, 90, 610, 420);
  QCoreApplication::processEvents();
  const QRect before = frame->geometry();
  Command(Command::Exit);
  Stop();
  Start();
  EXPECT_EQ(Main().Handle()->geometry(), before);
}

}  // namespace
}  // namespace kavel::ui_testing
