// The form's layout and scrolling: the figures the rules give, the real widgets at 96 and 192
// pixels per inch, and scroll steps that never pass either end.
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

// A 320-pixel window with a 14-pixel scroll bar at 96 pixels per inch (W = 306), "-123.40" 40
// pixels wide (the narrowest control: 60, so titles up to 242 fit beside their controls).
FormLayoutInput WindowAt96(FieldsStyle style, std::vector<FieldMeasure> fields) {
  // The two gaps keep their defaults, which come to 1 pixel each in the expected figures: a
  // control beside a 74-pixel column starts at 8 + 74 + 1 = 83, and one below its label at 8 + 16
  // + 1 = 25.
  return {96, 320, 14, 40, style, std::move(fields)};
}

// The same window on a screen of twice the resolution.
FormLayoutInput Doubled(FormLayoutInput input) {
  // Doubles the measured lengths, while the fixed ones, such as margins and control heights, have
  // to follow from dpi. The gaps are not touched either, yet a control at 83 must come out at 166.
  input.dpi *= 2;
  input.windowWidth *= 2;
  input.scrollBarExtent *= 2;
  input.numberExtent *= 2;
  for (FieldMeasure& field : input.fields) field.titleExtent *= 2;
  return input;
}

// Built from position and size, not from corners: QRect's right() is x + width - 1, so doubled
// corners would give a rectangle one pixel off.
QRect Times2(const QRect& r) {
  return {r.x() * 2, r.y() * 2, r.width() * 2, r.height() * 2};
}

TEST(FormLayoutTest, OneLinePutsLabelsInAColumnBesideTheControls) {
  // The widest title sets the column for all rows: 70 + 4 = 74. Controls run from 83 to 8 pixels
  // short of W, hence 306 - 8 - 83 = 215. Rows are 23 + 8 = 31 apart, at 8, 39 and 70, and the
  // content ends at 8 + 3 * 31 = 101.
  const FormLayout layout =
      ComputeFormLayout(WindowAt96(FieldsStyle::OneLine, {{true, 50}, {false, 0}, {true, 70}}));
  EXPECT_EQ(layout.style, FieldsStyle::OneLine);
  EXPECT_EQ(layout.labelWidth, 74);
  ASSERT_EQ(layout.fields.size(), 3u);
  // The label is 16 high beside a control of 23, so it starts 3 pixels lower, at 11, to sit about
  // level with the control's middle.
  EXPECT_EQ(layout.fields[0].label, QRect(8, 11, 74, 16));
  EXPECT_TRUE(layout.fields[0].labelRightAligned);
  EXPECT_EQ(layout.fields[0].control, QRect(83, 8, 215, 23));
  // An untitled field has no label at all, not an empty rectangle, but its control still lines up
  // with the column.
  EXPECT_EQ(layout.fields[1].label, std::nullopt);
  EXPECT_EQ(layout.fields[1].control, QRect(83, 39, 215, 23));
  EXPECT_EQ(layout.fields[2].label, QRect(8, 73, 74, 16));
  EXPECT_EQ(layout.fields[2].control, QRect(83, 70, 215, 23));
  EXPECT_EQ(layout.contentHeight, 101);
}

// A hidden field takes no room, but its title keeps its place in the label column's width.
TEST(FormLayoutTest, AHiddenFieldTakesNoRoomAndKeepsTheLabelColumn) {
  for (const FieldsStyle style : {FieldsStyle::OneLine, FieldsStyle::TwoLines}) {
    const FormLayout all = ComputeFormLayout(WindowAt96(style, {{true, 50}, {true, 70}}));
    // The hidden field is put between the two shown ones, with a title no wider than theirs, so
    // any difference from the first layout would be room it wrongly takes.
    const FormLayout hidden =
        ComputeFormLayout(WindowAt96(style, {{true, 50}, {true, 70, false}, {true, 70}}));
    // A hidden field keeps its entry in the result, so that layout indexes still match field
    // indexes.
    ASSERT_EQ(hidden.fields.size(), 3u);
    EXPECT_FALSE(hidden.fields[1].shown);
    EXPECT_EQ(hidden.fields[2].control, all.fields[1].control);
    EXPECT_EQ(hidden.fields[2].label, all.fields[1].label);
    EXPECT_EQ(hidden.contentHeight, all.contentHeight);
  }
  // Here the hidden title is the widest: the column is 70 + 4 = 74, where the shown title alone
  // would give 54. Showing the field later therefore does not shift the other controls sideways.
  const FormLayout widestHidden = ComputeFormLayout(
      WindowAt96(FieldsStyle::OneLine, {{true, 50}, {true, 70, false}}));
  EXPECT_EQ(widestHidden.labelWidth, 74);
}

TEST(FormLayoutTest, TwoLinesPutsLabelsAboveAndUntitledControlsAtOnce) {
  const FormLayout layout =
      ComputeFormLayout(WindowAt96(FieldsStyle::TwoLines, {{true, 50}, {false, 0}}));
  EXPECT_EQ(layout.style, FieldsStyle::TwoLines);
  // 4 and not 54: above the controls, the titles do not widen the column.
  EXPECT_EQ(layout.labelWidth, 4);
  EXPECT_EQ(layout.fields[0].label, QRect(8, 8, 298, 16));
  EXPECT_FALSE(layout.fields[0].labelRightAligned);
  EXPECT_EQ(layout.fields[0].control, QRect(8, 25, 298, 23));
  EXPECT_EQ(layout.fields[1].label, std::nullopt);
  // The first control ends at 25 + 23 = 48, and 8 pixels later the untitled control starts at 56,
  // with no label row kept free. The content then ends at 56 + 23 + 8 = 87.
  EXPECT_EQ(layout.fields[1].control, QRect(8, 56, 298, 23));
  EXPECT_EQ(layout.contentHeight, 87);
}

// Auto stays on one line while the widest title plus 4 fits beside the narrowest control.
TEST(FormLayoutTest, AutoSwitchesToTwoLinesWhenATitleIsTooWide) {
  // The limit is W less the narrowest control, 306 - 60 = 246. A title of 242 plus 4 just reaches
  // it, and 243 goes one pixel over.
  const struct {
    int widestTitle;
    FieldsStyle style;
  } cases[] = {{100, FieldsStyle::OneLine},
               {242, FieldsStyle::OneLine},
               {243, FieldsStyle::TwoLines},
               {400, FieldsStyle::TwoLines}};
  for (const auto& c : cases) {
    const FormLayout layout =
        ComputeFormLayout(WindowAt96(FieldsStyle::Auto, {{true, 20}, {true, c.widestTitle}}));
    EXPECT_EQ(layout.style, c.style) << c.widestTitle;
  }
}

TEST(FormLayoutTest, OneLineCutsAWideTitleToTheColumn) {
  const FormLayout layout = ComputeFormLayout(WindowAt96(FieldsStyle::OneLine, {{true, 400}}));
  // The column stops at 246 instead of 404. The control starts at 8 + 246 + 1 = 255 and keeps what
  // is left before the right margin: 306 - 8 - 255 = 43.
  EXPECT_EQ(layout.labelWidth, 246);
  EXPECT_EQ(layout.fields[0].label->width(), 246);
  EXPECT_EQ(layout.fields[0].control, QRect(255, 8, 43, 23));
}

// The style's spacing keeps a label off its control, beside and above it; in a wide window the
// controls stop at 400 pixels.
TEST(FormLayoutTest, LabelsKeepTheStylesSpacingAndControlsAMaximumWidth) {
  FormLayoutInput oneLine = WindowAt96(FieldsStyle::OneLine, {{true, 50}, {false, 0}});
  oneLine.gapBeside = 6;
  oneLine.gapBelow = 5;
  // The column is 50 + 4 = 54, so the control starts at 8 + 54 + 6 = 68 and is 306 - 8 - 68 = 230
  // wide.
  EXPECT_EQ(ComputeFormLayout(oneLine).fields[0].control, QRect(68, 8, 230, 23));
  oneLine.windowWidth = 1000;
  // W is now 986, which would leave 986 - 8 - 68 = 910 pixels for the control; the maximum cuts
  // that to 400.
  EXPECT_EQ(ComputeFormLayout(oneLine).fields[0].control, QRect(68, 8, 400, 23));
  FormLayoutInput twoLines = oneLine;
  twoLines.style = FieldsStyle::TwoLines;
  const FormLayout layout = ComputeFormLayout(twoLines);
  // The maximum holds for controls only: the label still takes 986 - 8 = 978 pixels. Its control
  // follows at 8 + 16 + 5 = 29, and the next one at 29 + 23 + 8 = 60.
  EXPECT_EQ(layout.fields[0].label, QRect(8, 8, 978, 16));
  EXPECT_EQ(layout.fields[0].control, QRect(8, 29, 400, 23));
  EXPECT_EQ(layout.fields[1].control, QRect(8, 60, 400, 23));
}

TEST(FormLayoutTest, TwiceTheResolutionDoublesEveryLength) {
  for (const FieldsStyle style : {FieldsStyle::OneLine, FieldsStyle::TwoLines}) {
    const FormLayoutInput input = WindowAt96(style, {{true, 50}, {false, 0}, {true, 70}});
    const FormLayout normal = ComputeFormLayout(input);
    const FormLayout fine = ComputeFormLayout(Doubled(input));
    EXPECT_EQ(fine.contentHeight, 2 * normal.contentHeight);
    for (std::size_t i = 0; i < normal.fields.size(); ++i) {
      EXPECT_EQ(fine.fields[i].control, Times2(normal.fields[i].control));
      // The untitled field has no label, and dereferencing the empty optional would be undefined.
      if (normal.fields[i].label) {
        EXPECT_EQ(*fine.fields[i].label, Times2(*normal.fields[i].label));
      }
    }
  }
}

TEST(ScrollDeltaTest, StepsStopAtBothEnds) {
  constexpr int kMax = 100;
  constexpr int kClient = 60;  // a page is 50
  // Each result is a distance to move, not a new position, cut to what is left: a line down from
  // 90 moves 10, and a line up from 7 moves -7. A released thumb at 80 moves 80 - 30 = 50, while
  // Other ignores the same thumb.
  const struct {
    ScrollRequest request;
    int pos;
    int thumb;
    int move;
  } cases[] = {
      {ScrollRequest::LineDown, 0, 0, 15},        {ScrollRequest::LineDown, 90, 0, 10},
      {ScrollRequest::LineDown, 100, 0, 0},       {ScrollRequest::LineUp, 100, 0, -15},
      {ScrollRequest::LineUp, 7, 0, -7},          {ScrollRequest::LineUp, 0, 0, 0},
      {ScrollRequest::PageDown, 0, 0, 50},        {ScrollRequest::PageDown, 70, 0, 30},
      {ScrollRequest::PageDown, 100, 0, 0},       {ScrollRequest::PageUp, 100, 0, -50},
      {ScrollRequest::PageUp, 20, 0, -20},        {ScrollRequest::PageUp, 0, 0, 0},
      {ScrollRequest::ThumbReleased, 30, 80, 50}, {ScrollRequest::Other, 30, 80, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScrollDelta(c.request, c.pos, kMax, kClient, c.thumb), c.move)
        << static_cast<int>(c.request) << " at " << c.pos;
  }
}

// The real widgets follow the rules at both resolutions.
class WindowLayoutTest : public AppTest, public ::testing::WithParamInterface<int> {
 protected:
  // Turns a length given at 96 pixels per inch into the test's resolution: 8 stays 8 at 96 and is
  // 16 at 192.
  int S(int length) const { return Scaled(length, GetParam()); }
  // The scroll bar's width is taken off whether or not the bar is visible, so the fields keep
  // their width when it appears or goes.
  int W() { return Main().Handle()->width() - ScrollBarExtent(GetParam()); }
  // Measures with the field area's own font, so the expected figures hold whatever font the
  // machine supplies.
  int Extent(std::u16string_view text) { return TextExtent(Main().View().FieldArea()->font(), text); }
  int Beside() const { return S(StyleSpacing(Qt::Horizontal)); }
  int Below() const { return S(StyleSpacing(Qt::Vertical)); }
  QList<QLabel*> Labels() { return Main().View().FieldArea()->findChildren<QLabel*>(); }
};

TEST_P(WindowLayoutTest, OneLineFieldsSitBesideTheirLabels) {
  WriteCalculator(QStringLiteral("Short.ca"), FieldsStyle::Auto, [](Form& form) {
    AddInput(form, u"Rate:", u"yearly", KindNumber);
    AddCombo(form, u"Years:", u"years", u"10||20");
    AddComputed(form, u"Payment due:", u"pay", u"=yearly*years");
  });
  Start(GetParam());
  // "Payment due:" is the widest of the three titles and so sets the column for all of them.
  const int column = Extent(u"Payment due:") + S(4);
  for (std::size_t i = 0; i < 3; ++i) {
    const QRect control = ControlWidget(i)->geometry();
    EXPECT_EQ(control.x(), S(8) + Beside() + column);
    EXPECT_EQ(control.y(), S(8) + static_cast<int>(i) * (S(23) + S(8)));
    EXPECT_EQ(control.height(), S(23));
    EXPECT_EQ(control.x() + control.width(), W() - S(8));
  }
  ASSERT_EQ(Labels().size(), 3);
  for (QLabel* label : Labels()) {
    EXPECT_EQ(label->geometry().x(), S(8));
    EXPECT_EQ(label->geometry().width(), column);
    EXPECT_EQ(label->geometry().height(), S(16));
  }
  // At 96 pixels per inch this is 8 + 3 * 31 = 101, and at 192 it is 202.
  EXPECT_EQ(Main().View().ContentHeight(), S(8) + 3 * (S(23) + S(8)));
  EXPECT_FALSE(Main().View().ScrollBar()->isVisible());
}

// The window, 1 000 pixels wide: the controls stop at their widest, and each label keeps
// its distance from its control.
TEST_P(WindowLayoutTest, AWideWindowKeepsControlsNarrowAndLabelsOffThem) {
  WriteFifteenFieldCalculator();
  Start(GetParam());
  Main().Handle()->resize(S(1000), Main().Handle()->height());
  // Lets the resize reach the view and the fields be placed again before their geometry is read.
  QCoreApplication::processEvents();
  // Makes sure that the style asks for a real gap; with a spacing near zero the distance check
  // below would prove little.
  ASSERT_GE(Beside(), S(4));
  for (std::size_t i = 0; i < TheForm().fields.size(); ++i) {
    EXPECT_LE(ControlWidget(i)->width(), S(400)) << i;
  }
  for (QLabel* label : Labels()) {
    // The buddy ties a label to its control, so the pairs need no assumption about the order of
    // the labels.
    const QWidget* control = label->buddy();
    ASSERT_NE(control, nullptr);
    // right() is the label's last pixel, so the free space starts one pixel after it.
    EXPECT_GE(control->x() - (label->geometry().right() + 1), Beside())
        << label->text().toStdString();
  }
}

TEST_P(WindowLayoutTest, AutoTurnsToTwoLinesForATitleWiderThanTheColumnAllows) {
  const std::u16string wide = u"A title far too wide to sit beside any control here";
  WriteCalculator(QStringLiteral("Wide.ca"), FieldsStyle::Auto, [&](Form& form) {
    AddInput(form, u"Rate:", u"yearly", KindNumber);
    AddInput(form, wide, u"other", KindNumber);
  });
  Start(GetParam());
  // Checks the premise first: with a narrow enough font the title would fit, and Auto would
  // rightly stay on one line.
  ASSERT_GT(Extent(wide) + S(4), W() - std::max(Extent(u"-123.40") + S(20), S(40)));
  const QRect first = ControlWidget(0)->geometry();
  const QRect second = ControlWidget(1)->geometry();
  EXPECT_EQ(first, QRect(S(8), S(8) + S(16) + Below(), W() - S(8), S(23)));
  // One wide title turns the whole form, so the short "Rate:" above also gets a row of its own,
  // and the second control comes a full label and control row lower.
  EXPECT_EQ(second.y(), first.y() + S(23) + S(8) + S(16) + Below());
}

TEST_P(WindowLayoutTest, OneLineCutsAWideTitleToTheLabelColumn) {
  const std::u16string wide = u"A title far too wide to sit beside any control here";
  WriteCalculator(QStringLiteral("Cut.ca"), FieldsStyle::OneLine,
                  [&](Form& form) { AddInput(form, wide, u"x", KindNumber); });
  Start(GetParam());
  // What the narrowest control leaves over: the width of "-123.40" plus 20, and at least 40. With
  // the figures of the plain layout tests this is 306 - 60 = 246.
  const int column = W() - std::max(Extent(u"-123.40") + S(20), S(40));
  ASSERT_EQ(Labels().size(), 1);
  const QLabel* label = Labels().front();
  EXPECT_EQ(label->geometry(), QRect(S(8), S(8) + S(3), column, S(16)));
  // The label's text itself is shortened to a beginning of the title that fits the column; it is
  // not left whole and clipped when drawn.
  EXPECT_TRUE(ToQString(wide).startsWith(label->text()));
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), column);
  EXPECT_EQ(ControlWidget(0)->geometry().x(), S(8) + Beside() + column);
}

// Line steps of 15 pixels and page steps of the client height less 10, up to either end and no
// further; the fields move with the position.
TEST_P(WindowLayoutTest, ScrollingStepsNeverPassEitherEnd) {
  WriteFifteenFieldCalculator();
  Start(GetParam());
  QScrollBar* bar = Main().View().ScrollBar();
  const int maximum = Main().View().ContentHeight() - Main().View().ClientHeight();
  // If the form fitted the window, no step would move and the loops below would pass without
  // checking anything.
  ASSERT_GT(maximum, 0);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), maximum);
  const int firstTop = InFieldArea(ControlWidget(0)).y();

  auto stepUntilStill = [&](QAbstractSlider::SliderAction action, int step, bool down) {
    // The bound keeps a view that never comes to rest from hanging the test. Normally the loop
    // ends at the first step that moves nothing.
    for (int guard = 0; guard < 1000; ++guard) {
      const int before = Main().View().ScrollPosition();
      bar->triggerAction(action);
      const int moved = Main().View().ScrollPosition() - before;
      if (moved == 0) return;
      EXPECT_EQ(moved > 0, down);
      // The last step is cut to the distance left: with 10 pixels to go, a line step of 15 moves
      // 10.
      EXPECT_EQ(std::abs(moved), std::min(step, down ? maximum - before : before));
      EXPECT_EQ(InFieldArea(ControlWidget(0)).y(), firstTop - Main().View().ScrollPosition());
    }
  };
  const int page = Main().View().ClientHeight() - kPageOverlap;
  // The order matters: each run starts at the end where the one before it stopped, so both step
  // sizes are tried over the full distance in both directions.
  stepUntilStill(QAbstractSlider::SliderSingleStepAdd, kLineStep, true);
  EXPECT_EQ(Main().View().ScrollPosition(), maximum);
  stepUntilStill(QAbstractSlider::SliderSingleStepSub, kLineStep, false);
  EXPECT_EQ(Main().View().ScrollPosition(), 0);
  stepUntilStill(QAbstractSlider::SliderPageStepAdd, page, true);
  EXPECT_EQ(Main().View().ScrollPosition(), maximum);
  stepUntilStill(QAbstractSlider::SliderPageStepSub, page, false);
  EXPECT_EQ(Main().View().ScrollPosition(), 0);
}

// Growing the window past the form's end pulls the form back so that its top stays in reach.
TEST_P(WindowLayoutTest, GrowingTheWindowKeepsTheFormInReach) {
  WriteFifteenFieldCalculator();
  Start(GetParam());
  QScrollBar* bar = Main().View().ScrollBar();
  // Scrolls to the very end as a dragged thumb would, so that there is an offset for the larger
  // window to take back.
  bar->setSliderPosition(bar->maximum());
  bar->triggerAction(QAbstractSlider::SliderMove);
  ASSERT_GT(Main().View().ScrollPosition(), 0);
  QWidget* frame = Main().Handle();
  // Adding the whole content height makes the client area taller than the form, so no scroll range
  // is left and the position has to return to 0.
  frame->resize(frame->width(), frame->height() + Main().View().ContentHeight());
  QCoreApplication::processEvents();
  EXPECT_EQ(Main().View().ScrollPosition(), 0);
  EXPECT_EQ(InFieldArea(ControlWidget(0)).y(), S(8));
  EXPECT_FALSE(bar->isVisible());
}

// Runs each of the window tests at both resolutions, with a suffix such as "192dpi" that shows in
// a failure which one it was.
INSTANTIATE_TEST_SUITE_P(Dpi, WindowLayoutTest, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
}  // namespace kavel::ui_testing
