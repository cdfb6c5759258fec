// The app on a Linux desktop: committed input on disk at once, a damaged last calculator, files
// named on the command line or handed to the running instance, the window title, the shortcuts,
// --version and --help, and the desktop entry with its MIME type.
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "shell/command_line.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using DesktopStartTest = AppTest;

const QString kCaption = QStringLiteral("Kavel Calc");

QString WriteSumCalculator() {
  return WriteCalculator(QStringLiteral("Sum.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"A:", u"a", KindNumber);
    AddCombo(form, u"B:", u"b", u"one::1||two::2");
    AddComputed(form, u"Sum:", u"total", u"=a+b");
  });
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WriteDamagedFile(const QString& name) {
  const QString path = DocumentsPath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile damaged(path);
  EXPECT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a calculator");
  return path;
}

QPushButton* NoticeButton(MainWindow& window, const QString& text) {
  for (auto* button : window.ReadErrorNotice()->findChildren<QPushButton*>()) {
    if (QString(button->text()).remove(u'&') == text) return button;
  }
  return nullptr;
}

// Each way of committing, then the process gone without Exit: the next start shows the input.
struct Commit {
  const char* name;
  std::function<void(AppTest&)> run;
  QString a, b, sum;
};

class CommitSurvivesTest : public AppTest, public ::testing::WithParamInterface<Commit> {};

TEST_P(CommitSurvivesTest, CommittedInputIsOnDiskAtOnce) {
  WriteSumCalculator();
  Start();
  GetParam().run(*this);
  ASSERT_TRUE(prompts.messages.empty());
  Stop();  // no Exit, no save on the way out: as if the process had been killed
  Start();
  EXPECT_EQ(Edit(0)->text(), GetParam().a);
  EXPECT_EQ(List(1)->currentText(), GetParam().b);
  EXPECT_EQ(Edit(2)->text(), GetParam().sum);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CommitSurvivesTest,
    ::testing::Values(
        Commit{"Enter", [](AppTest& t) { t.TypeAndEnter(0, QStringLiteral("5")); }, "5", "one",
               "6"},
        Commit{"OkCommand",
               [](AppTest& t) {
                 t.Type(0, QStringLiteral("7"));
                 t.Command(kIdOk);
               },
               "7", "one", "8"},
        Commit{"ComboboxSelection",
               [](AppTest& t) {
                 t.List(1)->setFocus();
                 QTest::keyClick(t.List(1), Qt::Key_Down);
               },
               "", "two", "2"},
        Commit{"ClearAllFields",
               [](AppTest& t) {
                 t.TypeAndEnter(0, QStringLiteral("5"));
                 t.List(1)->setFocus();
                 QTest::keyClick(t.List(1), Qt::Key_Down);
                 t.Command(Command::ClearAllFields);
               },
               "", "one", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A commit that fails leaves the file as the last good commit wrote it.
TEST_F(DesktopStartTest, FailedCommitSavesNothing) {
  const QString path = WriteSumCalculator();
  Start();
  TypeAndEnter(0, QStringLiteral("5"));
  const QByteArray saved = FileBytes(path);
  TypeAndEnter(0, QStringLiteral("five"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(FileBytes(path), saved);
}

// The error shows as soon as the window is up; the notice offers a way on, commits never write
// over the file, and "_Standard" opens the built-in calculator.
TEST_F(DesktopStartTest, DamagedLastCalculatorIsReportedAtStartAndNeverOverwritten) {
  const QString path = WriteDamagedFile(QStringLiteral("Damaged.ca"));
  QSettings settings = TheSettings();
  settings.setValue(QStringLiteral("LastCalc"), path);
  settings.sync();
  Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.messages.empty(); }, 2000));
  EXPECT_EQ(prompts.messages, (std::vector<ShownMessage>{{"File read error", kCaption}}));
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Damaged"));
  ASSERT_TRUE(Main().ReadErrorNotice()->isVisible());
  for (const char* way : {"Open...", "New...", "_Standard"}) {
    EXPECT_NE(NoticeButton(Main(), QString::fromLatin1(way)), nullptr) << way;
  }

  Command(kIdOk);
  Command(Command::ClearAllFields);
  EXPECT_EQ(FileBytes(path), QByteArray("not a calculator"));

  QTest::mouseClick(NoticeButton(Main(), QStringLiteral("_Standard")), Qt::LeftButton);
  EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
  EXPECT_FALSE(Main().ReadErrorNotice()->isVisible());
  TypeAndEnter(0, QStringLiteral("6*7"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("42"));
  EXPECT_EQ(FileBytes(path), QByteArray("not a calculator"));
  EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(DesktopStartTest, WindowIsTitledWithTheCalculatorAndTheApplication) {
  WriteSumCalculator();
  Start();
  EXPECT_EQ(Main().Handle()->windowTitle(), QStringLiteral("Sum \u2014 Kavel Calc"));
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Sum"));
}

TEST_F(DesktopStartTest, CtrlQExits) {
  Start();
  QTest::keyClick(Edit(0), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(Main().Handle(), nullptr);
}

// A file named on the command line is opened instead of the last calculator; one that cannot be
// read is reported at once.
TEST_F(DesktopStartTest, FileFromTheCommandLineIsOpened) {
  const QString sum = WriteSumCalculator();
  const struct {
    QString file;
    QString title;
    QString error;
  } cases[] = {
      {sum, QStringLiteral("Sum"), QString()},
      {DocumentsPath(QStringLiteral("Missing.ca")), QStringLiteral("Missing"),
       QStringLiteral("File open error")},
  };
  for (const auto& c : cases) {
    TheSettings().remove(QStringLiteral("LastCalc"));
    prompts.messages.clear();
    SetDpiOverride(96);
    app = std::make_unique<CalcApplication>();
    app->startFile = c.file;
    ASSERT_TRUE(app->InitInstance());
    QCoreApplication::processEvents();
    EXPECT_EQ(Main().WindowText(), c.title);
    EXPECT_EQ(Main().ReadErrorNotice()->isVisibleTo(Main().Handle()), !c.error.isEmpty());
    const std::vector<ShownMessage> expected =
        c.error.isEmpty() ? std::vector<ShownMessage>{}
                          : std::vector<ShownMessage>{{c.error, kCaption}};
    EXPECT_EQ(prompts.messages, expected) << c.file.toStdString();
    Stop();
  }
}

// A second start with a file, given relative to its own folder, hands it over and ends with 1;
// the running window opens it.
TEST_F(DesktopStartTest, SecondStartHandsItsFileToTheRunningInstance) {
  WriteSumCalculator();
  TheSettings().remove(QStringLiteral("LastCalc"));
  Start();
  ASSERT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
  TypeAndEnter(0, QStringLiteral("1+1"));
  QProcess second;
  second.setWorkingDirectory(QFileInfo(DocumentsPath(QStringLiteral("Sum.ca"))).absolutePath());
  second.start(QStringLiteral(KAVELCALC_EXECUTABLE), {QStringLiteral("Sum.ca")});
  ASSERT_TRUE(second.waitForStarted());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Main().WindowText() == QStringLiteral("Sum"); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_EQ(List(1)->currentText(), QStringLiteral("one"));
  EXPECT_TRUE(prompts.messages.empty());
}

// A dialog may be working on the open calculator: a file handed over meanwhile opens after it.
TEST_F(DesktopStartTest, FileHandedOverDuringAModalDialogOpensAfterIt) {
  const QString sum = WriteSumCalculator();
  TheSettings().remove(QStringLiteral("LastCalc"));
  Start();
  Dialog dialog;
  QProcess second;
  QString titleDuringDialog;
  QTimer::singleShot(0, [&] {
    second.start(QStringLiteral(KAVELCALC_EXECUTABLE), {sum});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    titleDuringDialog = Main().WindowText();
    dialog.EndDialog(kIdOk);
  });
  EXPECT_EQ(DoModal(dialog, kMainWindowTemplate), kIdOk);
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_EQ(titleDuringDialog, QStringLiteral("_Standard"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Main().WindowText() == QStringLiteral("Sum"); }, 5000));
}

// --version and --help answer without a display: the window system named here does not exist.
TEST(ProgramOptionsTest, VersionAndHelpPrintAndExit) {
  const struct {
    const char* program;
    QStringList arguments;
    int exitCode;
    QString startOfOutput;
  } cases[] = {
      {KAVELCALC_EXECUTABLE, {"--version"}, 0, "kavelcalc " KAVEL_VERSION "\n"},
      {KAVELCALC_EXECUTABLE, {"--help"}, 0, "Usage: kavelcalc [FILE.ca]"},
      {KAVELCALC_EXECUTABLE, {"-h", "x.ca"}, 0, "Usage: kavelcalc [FILE.ca]"},
      {KAVELCALC_CLI_EXECUTABLE, {"--version"}, 0, "kavelcalc-cli " KAVEL_VERSION "\n"},
  };
  for (const auto& c : cases) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(c.program), c.arguments);
    ASSERT_TRUE(process.waitForFinished(30000)) << c.program;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.program;
    EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(u' ').toStdString();
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).startsWith(c.startOfOutput))
        << c.arguments.join(u' ').toStdString();
  }
}

TEST(ProgramOptionsTest, StartRequests) {
  using Action = StartRequest::Action;
  const struct {
    QStringList arguments;
    Action action;
    QString file;
  } cases[] = {
      {{}, Action::Run, ""},
      {{"Loan.ca"}, Action::Run, "Loan.ca"},
      {{"--", "--odd name.ca"}, Action::Run, "--odd name.ca"},
      {{"Loan.ca", "--version"}, Action::PrintVersion, ""},
      {{"--frobnicate", "--help"}, Action::PrintHelp, ""},
      {{"--", "--help"}, Action::Run, "--help"},
      {{"--frobnicate"}, Action::BadUsage, ""},
      {{"a.ca", "b.ca"}, Action::BadUsage, ""},
  };
  for (const auto& c : cases) {
    const StartRequest request = ParseStartRequest(c.arguments);
    EXPECT_EQ(request.action, c.action) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(request.file, c.file) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(request.problem.isEmpty(), c.action != Action::BadUsage);
  }
}

// The desktop entry opens files of the type that the MIME package gives to *.ca; the package is
// valid for the tool that builds the desktop's MIME database.
TEST(DesktopFilesTest, CalculatorFilesOpenWithTheApplication) {
  QFile entry(QStringLiteral(KAVEL_RESOURCE_DIR "/org.kavel.KavelCalc.desktop"));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
  const QString entryText = QString::fromUtf8(entry.readAll());
  EXPECT_TRUE(entryText.contains(QStringLiteral("\nExec=kavelcalc %f\n")));
  EXPECT_TRUE(entryText.contains(QStringLiteral("\nMimeType=application/x-kavelcalc;\n")));

  const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  if (tool.isEmpty()) GTEST_SKIP() << "update-mime-database is not installed";
  QTemporaryDir mime;
  ASSERT_TRUE(QDir().mkpath(mime.filePath(QStringLiteral("packages"))));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KAVEL_RESOURCE_DIR "/org.kavel.KavelCalc.xml"),
                          mime.filePath(QStringLiteral("packages/org.kavel.KavelCalc.xml"))));
  QProcess update;
  update.start(tool, {mime.path()});
  ASSERT_TRUE(update.waitForFinished(30000));
  EXPECT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
  QFile globs(mime.filePath(QStringLiteral("globs2")));
  ASSERT_TRUE(globs.open(QIODevice::ReadOnly | QIODevice::Text));
  EXPECT_TRUE(globs.readAll().contains(":application/x-kavelcalc:*.ca"));
  QFile described(mime.filePath(QStringLiteral("application/x-kavelcalc.xml")));
  ASSERT_TRUE(described.open(QIODevice::ReadOnly | QIODevice::Text));
  EXPECT_TRUE(described.readAll().contains("<comment>Kavel Calc calculator</comment>"));
}

}  // namespace
}  // namespace kavel::ui_testing
