// Pictures of the main window for review, written to the build folder's screenshots/: the
// built-in calculator after a result, and fifteen fields scrolled to the middle at 96 and 192
// pixels per inch.
#include <QDir>
#include <QImage>
#include <QScrollBar>

#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using ScreenshotTest = AppTest;

void SaveShot(QWidget* window, const QString& name) {
  QDir().mkpath(QStringLiteral(KAVEL_SCREENSHOT_DIR));
  const QString path = QStringLiteral(KAVEL_SCREENSHOT_DIR "/") + name;
  const QImage image = window->grab().toImage();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST_F(ScreenshotTest, StandardCalculatorAfterAResult) {
  Start(96);
  TypeAndEnter(0, QStringLiteral("2*3"));
  ASSERT_EQ(Edit(1)->text(), QStringLiteral("6"));
  SaveShot(Main().Handle(), QStringLiteral("standard_96dpi.png"));
}

class ScrolledShotTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScrolledShotTest, FifteenFieldsScrolledToTheMiddle) {
  WriteFifteenFieldCalculator();
  Start(GetParam());
  TypeAndEnter(0, QStringLiteral("200000"));
  TypeAndEnter(1, QStringLiteral("0.05"));
  TypeAndEnter(7, QStringLiteral("1/15/2024"));
  TypeAndEnter(9, QStringLiteral("fixed"));
  TypeAndEnter(11, QStringLiteral("=Sqrt(2)"));
  ASSERT_TRUE(prompts.messages.empty());
  QScrollBar* bar = Main().ScrollBar();
  bar->setSliderPosition(bar->maximum() / 2);
  bar->triggerAction(QAbstractSlider::SliderMove);
  ASSERT_EQ(Main().ScrollPosition(), bar->maximum() / 2);
  SaveShot(Main().Handle(), QStringLiteral("fifteen_fields_%1dpi.png").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScrolledShotTest, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
}  // namespace kavel::ui_testing
