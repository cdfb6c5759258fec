// Pictures of the main window for review, written to the build folder's screenshots/: the
// built-in calculator after a result, fifteen fields scrolled to the middle at 96 and 192 pixels
// per inch, the same in a narrow and a wide window, and the notice over a damaged calculator.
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

// The window at its least width and at a wide one: the form reflows to fill each.
TEST_F(ScreenshotTest, FifteenFieldsInANarrowAndAWideWindow) {
  WriteFifteenFieldCalculator();
  Start(96);
  TypeAndEnter(0, QStringLiteral("200000"));
  TypeAndEnter(1, QStringLiteral("0.05"));
  ASSERT_TRUE(prompts.messages.empty());
  QWidget* frame = Main().Handle();
  const struct {
    int width;
    int height;
    const char* name;
  } sizes[] = {{240, 460, "fifteen_fields_narrow.png"}, {720, 560, "fifteen_fields_wide.png"}};
  for (const auto& size : sizes) {
    frame->resize(size.width, size.height);
    QCoreApplication::processEvents();
    Edit(1)->setFocus();
    SaveShot(frame, QString::fromLatin1(size.name));
  }
}

TEST_F(ScreenshotTest, NoticeOverADamagedCalculator) {
  const QString path = DocumentsPath(QStringLiteral("Damaged.ca"));
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a calculator");
  damaged.close();
  QSettings settings = TheSettings();
  settings.setValue(QStringLiteral("LastCalc"), path);
  settings.sync();
  Start(96);
  ASSERT_TRUE(Main().ReadErrorNotice()->isVisible());
  SaveShot(Main().Handle(), QStringLiteral("damaged_notice.png"));
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScrolledShotTest, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
}  // namespace kavel::ui_testing
