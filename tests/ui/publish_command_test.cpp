// Calculator > Publish as Web Page...: the dialog it asks, the page it writes from the calculator
// as saved, the replace question and the offer to open the page.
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

TEST_F(PublishCommandTest, WritesThePageOfTheSavedCalculatorAndOffersToOpenIt) {
  Start();
  TypeAndEnter(0, QStringLiteral("1+2"));
  const QString page = DocumentsPath(QStringLiteral("Standard page.html"));
  prompts.chosenPaths = {page};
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
  Command(Command::PublishWebPage);
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(prompts.questions[0].text.contains(page));
  EXPECT_EQ(Contents(page), QByteArray("mine"));
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace kavel::ui_testing
