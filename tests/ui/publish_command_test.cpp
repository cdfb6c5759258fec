// Calculator > Publish as Web Page...: the choice it asks first and remembers, the file dialog, the
// page it writes from the calculator as saved, the replace question and the offer to open the
// page.
#include <QCheckBox>
#include <QFile>

#include "publish/page_writer.h"
#include "tests/ui/ui_test_support.h"
#include "ui/publish_command.h"

namespace kavel::ui_testing {
namespace {

class PublishCommandTest : public AppTest {
 public:
  void SetUp() override {
    AppTest::SetUp();
    // The page engine comes from the wasm preset's build, which the browser tests make.
    if (!ReadPageEngine()) GTEST_SKIP() << "the page engine is not built (cmake --build --preset wasm)";
  }
};

QByteArray Contents(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

const QString kCaption = QStringLiteral("Kavel Calc");

QCheckBox* LiveBox(QWidget* dialog) {
  for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
    if (WithoutMnemonic(box->text()) == QStringLiteral("Results follow typing")) return box;
  }
  ADD_FAILURE() << "no box Results follow typing";
  return nullptr;
}

// The page's settings line, as the page's script reads it.
QByteArray OptionsLine(bool live) {
  return QByteArray("const OPTIONS = { live: ") + (live ? "true" : "false") + ",";
}

TEST_F(PublishCommandTest, WritesThePageOfTheSavedCalculatorAndOffersToOpenIt) {
  Start();
  TypeAndEnter(0, QStringLiteral("1+2"));
  const QString page = DocumentsPath(QStringLiteral("Standard page.html"));
  prompts.chosenPaths = {page};
  ModalSteps steps({[](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Publish as Web Page"));
    QCheckBox* live = LiveBox(dialog);
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(live->isChecked());
    EXPECT_TRUE(live->hasFocus());
    PressOk(dialog);
  }});
  Command(Command::PublishWebPage);
  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(prompts.fileRequests[0].title, QStringLiteral("Publish as Web Page"));
  EXPECT_EQ(prompts.fileRequests[0].filter, QStringLiteral("Web pages (*.html)"));
  EXPECT_EQ(prompts.fileRequests[0].folder + u'/', DocumentsPath(QString()));
  EXPECT_EQ(prompts.fileRequests[0].defaultExtension, QStringLiteral("html"));
  EXPECT_EQ(prompts.fileRequests[0].fileName, QStringLiteral("_Standard.html"));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(prompts.questions,
            (std::vector<ShownMessage>{
                {QStringLiteral("The page %1 is written. Open it in the browser?").arg(page), kCaption}}));
  const QByteArray html = Contents(page);
  EXPECT_TRUE(html.contains("<title>_Standard</title>"));
  // The calculator as saved, with the committed input, travels inside the page.
  const QByteArray saved = Contents(DocumentsPath(QStringLiteral("_Standard.ca")));
  EXPECT_TRUE(html.contains("calculator: '" + saved.toBase64() + "'"));
  EXPECT_TRUE(html.contains(OptionsLine(false)));
}

TEST_F(PublishCommandTest, AnExistingPageIsKeptWhenTheUserDoesNotAgreeToReplaceIt) {
  Start();
  const QString page = DocumentsPath(QStringLiteral("Kept.html"));
  {
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
  }
  prompts.chosenPaths = {page};
  ModalSteps steps({PressOk});
  Command(Command::PublishWebPage);
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(prompts.questions[0].text.contains(page));
  EXPECT_EQ(Contents(page), QByteArray("mine"));
  EXPECT_TRUE(prompts.messages.empty());
}

// The box's choice reaches the page and is the next publish's, after a restart too; a file dialog
// cancelled after OK keeps the choice all the same.
TEST_F(PublishCommandTest, TheChoiceOfLiveResultsReachesThePageAndIsRemembered) {
  Start();
  const auto publish = [this](const QString& name, bool shown, bool choose) {
    SCOPED_TRACE(name.toStdString());
    const QString page = DocumentsPath(name);
    if (!name.isEmpty()) prompts.chosenPaths = {page};
    ModalSteps steps({[shown, choose](QWidget* dialog) {
      QCheckBox* live = LiveBox(dialog);
      ASSERT_NE(live, nullptr);
      EXPECT_EQ(live->isChecked(), shown);
      if (live->isChecked() != choose) QTest::keyClick(live, Qt::Key_Space);
      EXPECT_EQ(live->isChecked(), choose);
      PressOk(dialog);
    }});
    Command(Command::PublishWebPage);
    if (name.isEmpty()) return;
    const QByteArray html = Contents(page);
    EXPECT_TRUE(html.contains(OptionsLine(choose)));
    EXPECT_FALSE(html.contains(OptionsLine(!choose)));
  };
  publish(QStringLiteral("Live.html"), false, true);
  EXPECT_EQ(TheSettings().value(QStringLiteral("PublishLive")).toString(), QStringLiteral("true"));
  publish(QStringLiteral("Again.html"), true, true);
  Stop();
  Start();
  publish(QString(), true, false);  // the file dialog cancelled
  EXPECT_EQ(prompts.fileRequests.size(), 3u);
  publish(QStringLiteral("Still.html"), false, false);
  publish(QStringLiteral("Back.html"), false, true);
  // A value the settings do not write reads as unchecked.
  for (const QString& stored : {QStringLiteral("yes"), QStringLiteral("1"), QString()}) {
    QSettings settings = TheSettings();
    settings.setValue(QStringLiteral("PublishLive"), stored);
    settings.sync();
    publish(QStringLiteral("Stored %1.html").arg(stored), false, false);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

// Cancel, Escape and the close button publish nothing, ask for no file and forget the change.
TEST_F(PublishCommandTest, LeavingTheChoiceAnyOtherWayPublishesNothing) {
  Start();
  for (const WayOut way : kWaysOut) {
    SCOPED_TRACE(WayOutName(way));
    prompts.chosenPaths = {DocumentsPath(QStringLiteral("Never.html"))};
    ModalSteps steps({[way](QWidget* dialog) {
      QCheckBox* live = LiveBox(dialog);
      ASSERT_NE(live, nullptr);
      EXPECT_FALSE(live->isChecked());
      live->setChecked(true);
      Leave(dialog, way);
    }});
    Command(Command::PublishWebPage);
    EXPECT_TRUE(prompts.fileRequests.empty());
    EXPECT_FALSE(QFile::exists(DocumentsPath(QStringLiteral("Never.html"))));
    EXPECT_FALSE(TheSettings().contains(QStringLiteral("PublishLive")));
  }
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(prompts.questions.empty());
}

}  // namespace
}  // namespace kavel::ui_testing
