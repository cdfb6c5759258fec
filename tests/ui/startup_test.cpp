// Start and end of the application: the built-in calculator on a first start, the settings kept
// between runs, reopening the last calculator, closing the window, and the single instance.
#include <QLocalSocket>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "shell/single_instance.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using StartupTest = AppTest;

// Builds a new settings object for each read; a key that was never written comes back as an
// invalid QVariant, which is how the first test sees that no LastCalc exists yet.
QVariant Setting(const char* name) {
  return TheSettings().value(QLatin1String(name));
}

// The sync writes the value out at once, so the application started next reads it.
void SetSetting(const char* name, const QVariant& value) {
  QSettings settings = TheSettings();
  settings.setValue(QLatin1String(name), value);
  settings.sync();
}

TEST_F(StartupTest, FirstStartBuildsTheStandardCalculatorAndExitStoresTheSettings) {
  Start();
  const QString standard = DocumentsPath(QStringLiteral("_Standard.ca"));
  EXPECT_TRUE(QFile::exists(standard));
  EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
  EXPECT_EQ(Setting("AppWndText"), QStringLiteral("_Standard"));
  EXPECT_FALSE(Setting("LastCalc").isValid());

  // The call is AppTest's member function, while the name before :: can only be a type or
  // namespace and so finds the enum.
  Command(Command::Exit);
  EXPECT_EQ(Main().Handle(), nullptr);
  Stop();
  EXPECT_EQ(Setting("LastCalc"), standard);
  // Forty 0xff bytes are ten 32-bit entries of -1, the mark of an empty slot.
  EXPECT_EQ(Setting("UsedFn"), QByteArray(40, '\xff'));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(StartupTest, ExitThenStartReopensTheSameCalculator) {
  const QString path =
      WriteCalculator(QStringLiteral("Loan.ca"), FieldsStyle::OneLine, [](Form& form) {
        AddInput(form, u"Amount:", u"amount", KindNumber);
        AddComputed(form, u"Double:", u"twice", u"=amount*2");
      });
  // WriteCalculator has already made Loan.ca the calculator to open, so the path is emptied to get
  // a run with the standard one first.
  SetSetting("LastCalc", QString());
  Start();
  EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
  Stop();

  SetSetting("LastCalc", path);
  Start();
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Loan"));
  EXPECT_EQ(Setting("AppWndText"), QStringLiteral("Loan"));
  // Return commits the line; the 21 and its double, 42, must then come back from the file in the
  // next run.
  TypeAndEnter(0, QStringLiteral("21"));
  Command(Command::Exit);
  Stop();
  EXPECT_EQ(Setting("LastCalc"), path);

  Start();
  EXPECT_EQ(Main().WindowText(), QStringLiteral("Loan"));
  EXPECT_EQ(Edit(0)->text(), QStringLiteral("21"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("42"));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(StartupTest, LastCalculatorThatIsGoneFallsBackToTheStandardOne) {
  SetSetting("LastCalc", DocumentsPath(QStringLiteral("Deleted.ca")));
  Start();
  EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
  Command(kIdCancel);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(StartupTest, ClosingTheWindowActsAsExit) {
  Start();
  TypeAndEnter(0, QStringLiteral("6*7"));
  // close() delivers its event before it returns, so the window must be gone by the next line
  // without running an event loop.
  Main().Handle()->close();
  EXPECT_EQ(Main().Handle(), nullptr);
  Stop();
  EXPECT_EQ(Setting("LastCalc"), DocumentsPath(QStringLiteral("_Standard.ca")));
  Start();
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("42"));
}

// A save that fails at Exit is reported before the window goes: here the documents folder has
// turned into a file.
TEST_F(StartupTest, ExitReportsASaveThatFails) {
  Start();
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  ASSERT_TRUE(QDir(folder).removeRecursively());
  // A plain file under the folder's name leaves no directory in which the calculator could be
  // created.
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Command(Command::Exit);
  // SetUp clears the documents folder as a directory, which would leave this file in the way of
  // later tests.
  EXPECT_TRUE(QFile::remove(folder));
  EXPECT_EQ(prompts.messages, (std::vector<ShownMessage>{{QStringLiteral("File creation error"),
                                                          QStringLiteral("Kavel Calc")}}));
  EXPECT_EQ(Main().Handle(), nullptr);
}

TEST_F(StartupTest, RecentFunctionsAreKeptAsFortyLittleEndianBytes) {
  Start();
  // 258 is 0x0102, stored as 02 01 00 00, so a wrong byte order would show; 7 becomes 07 00 00 00
  // and the eight empty slots stay ff.
  app->recentFunctions = {258, 7, -1, -1, -1, -1, -1, -1, -1, -1};
  Command(Command::Exit);
  Stop();
  QByteArray expected(40, '\xff');
  expected.replace(0, 8, QByteArray::fromHex("0201000007000000"));
  EXPECT_EQ(Setting("UsedFn"), expected);
  // The constructor alone must load the list, as InitInstance is not called here.
  app = std::make_unique<CalcApplication>();
  EXPECT_EQ(app->recentFunctions, (RecentFunctions{258, 7, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(StartupTest, StoredValuesThatDoNotFitReadAsTheirDefaults) {
  // Four bytes fill one slot with 5 and the other nine keep -1.
  SetSetting("UsedFn", QByteArray::fromHex("05000000"));
  EXPECT_EQ(ReadRecentFunctions(), (RecentFunctions{5, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  // Four bytes too many discard the whole value; cutting it to forty would give ten zeros instead
  // of -1.
  SetSetting("UsedFn", QByteArray(44, '\0'));
  EXPECT_EQ(ReadRecentFunctions(), kNoRecentFunctions);
  // Taken as bytes, these four characters would fill a slot as above, but a string must not count
  // as a list.
  SetSetting("UsedFn", QStringLiteral("text"));
  EXPECT_EQ(ReadRecentFunctions(), kNoRecentFunctions);

  SetSetting("LastCalc", QString(259, u'a'));
  EXPECT_EQ(ReadLastCalc().size(), 259u);
  // 259 characters are the longest path accepted; one more yields an empty path, not a shortened
  // one.
  SetSetting("LastCalc", QString(260, u'a'));
  EXPECT_EQ(ReadLastCalc(), u"");
  SetSetting("AppWndText", QString(256, u'a'));
  EXPECT_EQ(ReadAppWndText(), u"");
}

// A second start while this one runs ends with 1, and this one comes to the front.
TEST_F(StartupTest, SecondStartExitsWithOneAndRaisesTheFirst) {
  Start();
  QWidget* frame = Main().Handle();
  frame->showMinimized();
  ASSERT_TRUE(frame->isMinimized());
  QProcess second;
  // The child inherits this process's environment, including the private home and runtime folders,
  // and so looks for the same instance name.
  second.start(QStringLiteral(KAVELCALC_EXECUTABLE), {});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 1);
  // waitForFinished does not run this process's event loop; qWaitFor does, which lets the window
  // react to the second start.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isMinimized(); }, 5000));
}

// The program itself: the first process runs until it is ended, the second gives up with 1.
TEST_F(StartupTest, ProgramRunsAsTheOnlyInstance) {
  QProcess first;
  first.start(QStringLiteral(KAVELCALC_EXECUTABLE), {});
  ASSERT_TRUE(first.waitForStarted());
  // A started process may not be listening yet, and a second one launched too early could become
  // the only instance itself. Each probe waits up to 100 ms, for 30 seconds in total.
  const bool listening = QTest::qWaitFor(
      [] {
        QLocalSocket probe;
        probe.connectToServer(SingleInstanceName());
        return probe.waitForConnected(100);
      },
      30000);
  ASSERT_TRUE(listening);
  QProcess second;
  second.start(QStringLiteral(KAVELCALC_EXECUTABLE), {});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  // A process that ignores the request for ten seconds is killed, and the last wait makes sure it
  // has ended before its QProcess is destroyed.
  if (!first.waitForFinished(10000)) first.kill();
  first.waitForFinished();
}

// Five starts at the same moment, a few times over: each time one runs on, and each of the others
// finds it, hands over and ends with 1.
TEST_F(StartupTest, SimultaneousStartsLeaveOneInstance) {
  constexpr int kStarts = 5;
  constexpr int kRounds = 3;  // a race lost once in a while is still seen
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    // Each waits for a line before it becomes the program, so that all of them start at once.
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < kStarts; ++i) {
      starts.push_back(std::make_unique<QProcess>());
      starts.back()->start(QStringLiteral("sh"),
                           {QStringLiteral("-c"), QStringLiteral("read go && exec \"$0\""),
                            QStringLiteral(KAVELCALC_EXECUTABLE)});
      ASSERT_TRUE(starts.back()->waitForStarted());
    }
    for (const auto& start : starts) start->write("go\n");
    for (const auto& start : starts) start->waitForBytesWritten();
    const auto ended = [&] {
      return std::count_if(starts.begin(), starts.end(), [](const auto& start) {
        return start->state() == QProcess::NotRunning;
      });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended() == kStarts - 1; }, 30000));
    QTest::qWait(300);  // a late loser would end now; a second winner runs on
    EXPECT_EQ(ended(), kStarts - 1);
    for (const auto& start : starts) {
      if (start->state() == QProcess::NotRunning) {
        EXPECT_EQ(start->exitCode(), 1);
        continue;
      }
      // Several winners would ask on the way out about the file the others saved: no time for it.
      start->kill();
      start->waitForFinished();
    }
  }
}

}  // namespace
}  // namespace kavel::ui_testing
