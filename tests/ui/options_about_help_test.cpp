// Options..., About and Help: the fields style and its save, the versions the About box shows,
// and the help page with every evaluated function, opened by F1 from the main window and from
// a dialog.
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBrowser>
#include <set>

#include "engine/strings.h"
#include "functions/catalogue.h"
#include "tests/ui/ui_test_support.h"
#include "ui/help_window.h"

namespace kavel::ui_testing {
namespace {

using OptionsAboutHelpTest = AppTest;

QString WriteLongTitleCalculator() {
  return WriteCalculator(QStringLiteral("Long.ca"), FieldsStyle::Auto, [](Form& form) {
    AddInput(form, u"A rather long title for the first field of the form:", u"a", KindNumber);
    AddComputed(form, u"B:", u"b", u"=a*2");
  });
}

FieldsStyle StoredStyle(const QString& path) {
  auto calculator = CreateCalculator(ToU16String(path));
  EXPECT_TRUE(LoadCalculator(*calculator));
  return calculator->EnsureForm().fieldsStyle;
}

TEST_F(OptionsAboutHelpTest, OptionsSetTheFieldsStyleAndSaveIt) {
  const QString path = WriteLongTitleCalculator();
  Start();
  const int twoLineTop = Edit(0)->y();
  ModalSteps steps(
      {[](QWidget* dialog) {
         EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
         auto* styles = LabelledAs<QComboBox>(dialog, QStringLiteral("Fields style:"));
         QStringList texts;
         for (int i = 0; i < styles->count(); ++i) texts << styles->itemText(i);
         EXPECT_EQ(texts, (QStringList{"Auto", "1 line", "2 lines"}));
         EXPECT_EQ(styles->currentIndex(), 0);
         styles->setCurrentIndex(1);
         PressOk(dialog);
       }});
  Command(Command::Options);
  EXPECT_EQ(TheForm().fieldsStyle, FieldsStyle::OneLine);
  EXPECT_LT(Edit(0)->y(), twoLineTop);  // the long title no longer takes a line of its own
  // Every other way out leaves the style and the file alone.
  const QDateTime written = QFileInfo(path).lastModified();
  for (const WayOut way : kWaysOut) {
    SCOPED_TRACE(WayOutName(way));
    ModalSteps leave({[way](QWidget* dialog) {
      LabelledAs<QComboBox>(dialog, QStringLiteral("Fields style:"))->setCurrentIndex(2);
      Leave(dialog, way);
    }});
    Command(Command::Options);
    EXPECT_EQ(TheForm().fieldsStyle, FieldsStyle::OneLine);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
  }
  EXPECT_TRUE(prompts.messages.empty());
  Stop();
  EXPECT_EQ(StoredStyle(path), FieldsStyle::OneLine);
}

// Auto keeps two lines while a title is too wide; shortening it in its editor gives one line.
TEST_F(OptionsAboutHelpTest, AutoStyleFollowsTheTitlesAfterAnEdit) {
  WriteLongTitleCalculator();
  Start();
  const int twoLineTop = Edit(0)->y();
  ModalSteps steps(
      {[](QWidget* dialog) {
         LabelledAs<QListWidget>(dialog, QStringLiteral("Fields:"))->setCurrentRow(0);
         Click(dialog, QStringLiteral("Edit..."));
         PressOk(dialog);
       },
       [](QWidget* editor) {
         LabelledAs<QLineEdit>(editor, QStringLiteral("Title:"))->setText(QStringLiteral("Short:"));
         PressOk(editor);
       }});
  Command(Command::Edit);
  EXPECT_EQ(TheForm().fieldsStyle, FieldsStyle::Auto);
  EXPECT_LT(Edit(0)->y(), twoLineTop);
}

TEST_F(OptionsAboutHelpTest, AboutShowsTheProgramAndThePlatformVersions) {
  Start();
  const PlatformVersion version = ReadPlatformVersion();
  const QString platformLine = QStringLiteral("OS: [%1] %2.%3 (%4)")
                                   .arg(version.platformId)
                                   .arg(version.major)
                                   .arg(version.minor)
                                   .arg(version.build);
  ModalSteps steps({[&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About Kavel Calc"));
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Kavel Calc")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version " KAVEL_VERSION)));
    EXPECT_TRUE(texts.contains(platformLine)) << texts.join(u'|').toStdString();
    PressOk(dialog);
  }});
  Command(Command::About);
}

// The page is made from the catalogue when the program is built: every evaluated function is
// listed with its argument text, and nothing else is.
TEST_F(OptionsAboutHelpTest, HelpPageListsEveryEvaluatedFunction) {
  QFile page(HelpPagePath());
  ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << HelpPagePath().toStdString();
  const QString html = QString::fromUtf8(page.readAll());
  static const QRegularExpression entry(
      QStringLiteral("<dt class=\"function\"><b>(\\w+)</b>\\(([^<]*)\\)</dt>"));
  std::multiset<std::u16string> listed;
  for (const QRegularExpressionMatch& match : entry.globalMatch(html)) {
    listed.insert(ToU16String(match.captured(1) + u'(' + match.captured(2) + u')'));
  }
  std::multiset<std::u16string> evaluated;
  for (FunctionNumber number = 0; number < kFunctionCount; ++number) {
    if (!IsEvaluated(number)) continue;
    const FunctionEntry& row = FunctionCatalogue()[number];
    const std::u16string_view args = row.argsHelpId != 0 ? StringResource(row.argsHelpId) : u"";
    std::u16string line(row.name);
    line += u'(';
    line += ToU16String(ToQString(args).toHtmlEscaped());
    line += u')';
    evaluated.insert(line);
  }
  EXPECT_EQ(listed, evaluated);
  // The messages come from the program's own texts.
  EXPECT_TRUE(html.contains(QStringLiteral("<td>Unknown name</td>")));
  EXPECT_FALSE(html.contains(u'@'));
}

TEST_F(OptionsAboutHelpTest, F1AndTheHelpMenuOpenTheHelpWindowFromTheMainWindowAndADialog) {
  WriteLongTitleCalculator();
  Start();
  QTest::keyClick(Edit(0), Qt::Key_F1);
  QTextBrowser* help = HelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Kavel Calc Help"));
  EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("What a calculator is")));
  EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Pmt(rate, nper, pv, fv, type)")));
  EXPECT_TRUE(prompts.messages.empty());
  // The Help menu's item, too.
  help->close();
  Command(Command::Help);
  ASSERT_NE(HelpWindow(), nullptr);
  EXPECT_TRUE(HelpWindow()->isVisible());

  // From a modal dialog the help window belongs to the dialog, so it can be used meanwhile.
  ModalSteps steps({[](QWidget* dialog) {
    QTest::keyClick(dialog->focusWidget(), Qt::Key_F1);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->parentWidget(), dialog);
    EXPECT_TRUE(HelpWindow()->isVisible());
    PressOk(dialog);
  }});
  Command(Command::Edit);
}

// The help window opens beside the main window on the side with room for it, not over it, and
// Escape and Ctrl+W close it.
TEST_F(OptionsAboutHelpTest, HelpWindowOpensBesideTheMainWindowAndClosesFromTheKeyboard) {
  Start();
  struct Case {
    bool mainAtLeftEdge;
    QKeyCombination close;
  };
  for (const Case& c : {Case{true, QKeyCombination(Qt::Key_Escape)},
                        Case{false, QKeyCombination(Qt::ControlModifier, Qt::Key_W)}}) {
    QWidget* frame = Main().Handle();
    frame->resize(frame->minimumWidth(), frame->height());  // the test screen is narrow
    const QRect screen = frame->screen()->availableGeometry();
    const int mainWidth = frame->frameGeometry().width();
    frame->move(c.mainAtLeftEdge ? screen.left() : screen.right() + 1 - mainWidth, screen.top());
    QTest::keyClick(Edit(0), Qt::Key_F1);
    QPointer<QTextBrowser> help = HelpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    const QRect main = frame->frameGeometry();
    const QRect shown = help->frameGeometry();
    EXPECT_EQ(c.mainAtLeftEdge ? shown.left() : shown.right() + 1,
              c.mainAtLeftEdge ? main.right() + 1 : main.left());
    EXPECT_EQ(shown.top(), main.top());
    EXPECT_TRUE(screen.contains(shown));
    help->activateWindow();
    QTest::keyClick(help, c.close.key(), c.close.keyboardModifiers());
    QTRY_VERIFY(help == nullptr);
  }
}

}  // namespace
}  // namespace kavel::ui_testing
