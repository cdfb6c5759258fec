// Readable under every desktop palette: on a screenshot of the window under a light and a dark
// palette, every text of the form (labels, input lines, results, a combobox, the new calculator's
// hint) stands out from what is behind it by at least 4.5:1, results out of date too, and they
// still look apart from current ones. The light palette keeps the calculator's own yellow.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <map>

#include "tests/ui/ui_test_support.h"
#include "ui/form_colours.h"

namespace kavel::ui_testing {
namespace {

// A dark desktop palette as GTK's Adwaita dark gives it to Qt.
QPalette DarkPalette() {
  QPalette dark;
  const QColor window(53, 53, 53), text(238, 238, 236), base(45, 45, 45);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window);
  dark.setColor(QPalette::Text, QColor(255, 255, 255));
  dark.setColor(QPalette::Button, window);
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::Light, QColor(80, 80, 80));
  dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
  dark.setColor(QPalette::Mid, QColor(40, 40, 40));
  dark.setColor(QPalette::Dark, QColor(27, 27, 27));
  dark.setColor(QPalette::Shadow, QColor(0, 0, 0));
  dark.setColor(QPalette::Highlight, QColor(21, 83, 158));
  dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  dark.setColor(QPalette::PlaceholderText, QColor(145, 145, 144));
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(145, 145, 144));
  }
  return dark;
}

struct Scheme {
  const char* name;
  std::function<QPalette()> palette;
};

const Scheme kSchemes[] = {
    {"light", [] { return QApplication::style()->standardPalette(); }},
    {"dark", DarkPalette},
};

// A text's colour on a screenshot: the pixel that stands out most from the commonest colour of
// its box, which is what is behind it.
struct Measured {
  QColor background;
  QColor text;
  double contrast = 0;
};

Measured Measure(const QImage& shot, const QRect& box) {
  std::map<QRgb, int> counts;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) ++counts[shot.pixel(x, y)];
  }
  Measured measured;
  measured.background = QColor(
      std::ranges::max_element(counts, {}, [](const auto& count) { return count.second; })->first);
  for (const auto& [rgb, count] : counts) {
    const double contrast = ContrastRatio(QColor(rgb), measured.background);
    if (contrast > measured.contrast) {
      measured.contrast = contrast;
      measured.text = QColor(rgb);
    }
  }
  return measured;
}

class ThemeTest : public AppTest, public ::testing::WithParamInterface<Scheme> {
 public:
  void SetUp() override {
    AppTest::SetUp();
    desktop_ = QApplication::palette();
    QApplication::setPalette(GetParam().palette());
  }
  void TearDown() override {
    AppTest::TearDown();
    QApplication::setPalette(desktop_);
  }

  // The inside of a widget where its text is drawn, in the window's coordinates: a line's or a
  // list's frame and a list's arrow left out.
  QRect TextBox(QWidget* widget) {
    QRect box = widget->rect().adjusted(3, 3, -3, -3);
    if (qobject_cast<QComboBox*>(widget) != nullptr) box.setRight(box.right() - box.height());
    return QRect(widget->mapTo(Main().Handle(), box.topLeft()), box.size());
  }

  // Every label and control of the form in sight that shows a text.
  std::vector<QWidget*> FormTexts() {
    std::vector<QWidget*> texts;
    for (QWidget* widget :
         Main().View().FieldArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const auto* line = qobject_cast<QLineEdit*>(widget);
      if (line != nullptr && line->text().isEmpty()) continue;
      if (widget->isVisible() && widget->geometry().intersects(Main().View().FieldArea()->rect())) {
        texts.push_back(widget);
      }
    }
    return texts;
  }

  void ExpectReadable(const QImage& shot, const std::vector<QWidget*>& widgets) {
    for (QWidget* widget : widgets) {
      const Measured measured = Measure(shot, TextBox(widget));
      EXPECT_GE(measured.contrast, 4.5) << widget->metaObject()->className() << " at "
                                        << widget->y() << ": " << measured.text.name().toStdString()
                                        << " on " << measured.background.name().toStdString();
    }
  }

  void Save(const QImage& shot, const QString& name) {
    QDir().mkpath(QStringLiteral(KAVEL_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(KAVEL_SCREENSHOT_DIR "/") + name));
  }

 private:
  QPalette desktop_;
};

TEST_P(ThemeTest, EveryTextOfTheFormIsReadableAndOutOfDateResultsStandApart) {
  WriteFifteenFieldCalculator();
  Start(96);
  TypeAndEnter(0, QStringLiteral("200000"));
  TypeAndEnter(1, QStringLiteral("0.05"));
  TypeAndEnter(9, QStringLiteral("fixed"));
  ASSERT_TRUE(prompts.messages.empty());
  Edit(0)->setFocus();
  QApplication::processEvents();
  const QImage current = Main().Handle()->grab().toImage();
  Save(current, QStringLiteral("theme_%1.png").arg(GetParam().name));
  ExpectReadable(current, FormTexts());
  if (std::string_view(GetParam().name) == "light") {
    EXPECT_EQ(Measure(current, TextBox(Main().View().FieldArea())).background,
              QColor(229, 219, 150));
  }

  TypeAndEnter(1, QStringLiteral("=1+"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  QApplication::processEvents();
  const QImage outOfDate = Main().Handle()->grab().toImage();
  Save(outOfDate, QStringLiteral("theme_%1_out_of_date.png").arg(GetParam().name));
  ExpectReadable(outOfDate, FormTexts());
  const std::size_t payment = 4;
  const QColor stale = Measure(outOfDate, TextBox(ControlWidget(payment))).text;
  const QColor fresh = Measure(current, TextBox(ControlWidget(payment))).text;
  EXPECT_GE(ContrastRatio(stale, fresh), 1.5)
      << stale.name().toStdString() << " against " << fresh.name().toStdString();
}

// The hint of a new calculator, a disabled text, is read as well.
TEST_P(ThemeTest, TheHintOfANewCalculatorIsReadable) {
  Start(96);
  prompts.chosenPaths = {DocumentsPath(QStringLiteral("Empty.ca"))};
  Command(Command::New);
  QApplication::processEvents();
  const QImage shot = Main().Handle()->grab().toImage();
  const std::vector<QWidget*> hint = FormTexts();
  ASSERT_EQ(hint.size(), 1u);
  QWidget* label = hint.front();
  const QRect line(label->mapTo(Main().Handle(), QPoint(0, 0)),
                   QSize(label->width(), label->fontMetrics().height() + 2));
  const Measured measured = Measure(shot, line);
  EXPECT_GE(measured.contrast, 4.5)
      << measured.text.name().toStdString() << " on " << measured.background.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Palettes, ThemeTest, ::testing::ValuesIn(kSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

// A desktop switching to its dark theme while the window is open: the form follows.
using ThemeChangeTest = AppTest;

TEST_F(ThemeChangeTest, TheFormFollowsTheDesktopsPaletteWhenItChanges) {
  const QPalette desktop = QApplication::palette();
  WriteFifteenFieldCalculator();
  Start(96);
  TypeAndEnter(0, QStringLiteral("200000"));
  QApplication::setPalette(DarkPalette());
  QApplication::processEvents();
  const QImage shot = Main().Handle()->grab().toImage();
  QApplication::setPalette(desktop);
  const QWidget* area = Main().View().FieldArea();
  const QPoint corner = area->mapTo(Main().Handle(), QPoint(2, 2));
  EXPECT_LT(QColor(shot.pixel(corner)).lightness(), 80);
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("200000"));
}

// The measure itself: WCAG's contrast of relative luminances.
TEST(ContrastRatio, IsWcagsRatio) {
  EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21);
  EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::black), 21);
  EXPECT_DOUBLE_EQ(ContrastRatio(QColor(119, 119, 119), QColor(119, 119, 119)), 1);
  EXPECT_NEAR(ContrastRatio(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
}

}  // namespace
}  // namespace kavel::ui_testing
