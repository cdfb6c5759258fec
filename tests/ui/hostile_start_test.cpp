// Start-up against what another program or user left in its way: a FIFO where a calculator or the
// settings file should be, a settings lock that is never released, names planted where the
// single-instance socket was or is, requests that are no path, and peers of another user.
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "document/file_system.h"
#include "engine/unicode_text.h"
#include "shell/platform.h"
#include "shell/qt_text.h"
#include "shell/settings.h"
#include "shell/single_instance.h"
#include "tests/ui/ui_test_support.h"

namespace kavel::ui_testing {
namespace {

using HostileStartTest = AppTest;

const QString kCaption = QStringLiteral("Kavel Calc");

// Ends the whole test program when the scope is not left in time: a hang fails instead of
// stalling the run.
class Deadline {
 public:
  explicit Deadline(const char* what, std::chrono::seconds limit = std::chrono::seconds(20))
      : watch_([this, what, limit] {
          std::unique_lock lock(mutex_);
          if (!left_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "%s did not end within %llds\n", what,
                         static_cast<long long>(limit.count()));
            std::_Exit(1);
          }
        }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    left_.notify_one();
    watch_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable left_;
  bool done_ = false;
  std::thread watch_;
};

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const QByteArray& value)
      : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
  ~ScopedEnvironment() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
  }

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

QString MakeFifo(const QString& name) {
  const QString path = DocumentsPath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  return path;
}

// Sends a request to the running instance as a later start does, and lets it be served.
void SendRequest(const QByteArray& request) {
  QLocalSocket socket;
  socket.connectToServer(SingleInstanceName());
  ASSERT_TRUE(socket.waitForConnected(5000));
  socket.write(request);
  socket.flush();
  socket.disconnectFromServer();
  QTest::qWait(200);
}

// A FIFO as the last calculator, as the file on the command line or as a file handed over is no
// calculator, and nothing waits on it: the last calculator falls back to "_Standard" as one that
// is gone does, a file given or handed over is "File open error" at once.
TEST_F(HostileStartTest, AFifoAsTheCalculatorIsRefusedWithoutWaiting) {
  const QString fifo = MakeFifo(QStringLiteral("fifo.ca"));
  const std::vector<ShownMessage> openError = {{QStringLiteral("File open error"), kCaption}};
  {
    Deadline deadline("a start whose last calculator is a FIFO");
    TheSettings().setValue(QStringLiteral("LastCalc"), fifo);
    Start();
    QCoreApplication::processEvents();
    EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
    EXPECT_TRUE(prompts.messages.empty());
    Stop();
  }
  {
    Deadline deadline("a start given a FIFO");
    prompts.messages.clear();
    TheSettings().remove(QStringLiteral("LastCalc"));
    app = std::make_unique<CalcApplication>();
    app->startFile = fifo;
    ASSERT_TRUE(app->InitInstance());
    QCoreApplication::processEvents();
    EXPECT_EQ(Main().WindowText(), QStringLiteral("fifo"));
    EXPECT_EQ(prompts.messages, openError);
    Stop();
  }
  {
    Deadline deadline("a FIFO handed to the running instance");
    prompts.messages.clear();
    TheSettings().remove(QStringLiteral("LastCalc"));
    Start();
    SendRequest(QFile::encodeName(fifo));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.messages.empty(); }, 5000));
    EXPECT_EQ(prompts.messages, openError);
  }
  unlink(QFile::encodeName(fifo).constData());  // folders are emptied without looking at FIFOs
}

// QSettings opens its file with a blocking open and waits without bound for another writer's
// lock; neither a FIFO there nor a lock that is never released may stall the start.
TEST_F(HostileStartTest, AFifoOrAStuckLockInPlaceOfTheSettingsDoesNotStallTheStart) {
  const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/Kavel/KavelCalc.conf");
  QDir().mkpath(QFileInfo(store).absolutePath());
  {
    QFile::remove(store);
    ASSERT_EQ(mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    Deadline deadline("a start over a settings FIFO");
    EXPECT_EQ(ReadLastCalc(), u"");
    Start();
    EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard"));
    Command(Command::Exit);
    Stop();
    QFile::remove(store);
  }
  {
    // The lock of a process that is alive (this one), as fresh as a writer's at work.
    QFile lock(store + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
               QCoreApplication::applicationName().toUtf8() + '\n' +
               QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    {
      Deadline deadline("a write under a stuck settings lock", std::chrono::seconds(15));
      WriteLastCalc(u"/nowhere/x.ca");
    }
    EXPECT_EQ(ReadLastCalc(), u"") << "nothing is written past another's lock";
    lock.remove();
    WriteLastCalc(u"/nowhere/x.ca");
    EXPECT_EQ(ReadLastCalc(), u"/nowhere/x.ca");
  }
}

// The socket lives in a folder only this user can enter: the runtime folder when it is private,
// else a private folder of our own; a folder of that name that is not private is never used.
TEST(SingleInstanceNameTest, TheSocketLivesInAPrivateFolder) {
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  EXPECT_EQ(SingleInstanceName(), runtime + QStringLiteral("/QLibStartMutext"));

  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString open = scratch.filePath(QStringLiteral("open"));
  QDir().mkpath(open);
  QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadOther | QFile::ExeOther);
  const QString fallback =
      scratch.filePath(QStringLiteral("kavelcalc-%1").arg(static_cast<qulonglong>(geteuid())));
  ScopedEnvironment temporary("TMPDIR", QFile::encodeName(scratch.path()));
  {
    ScopedEnvironment readable("XDG_RUNTIME_DIR", QFile::encodeName(open));
    EXPECT_EQ(SingleInstanceName(), fallback + QStringLiteral("/QLibStartMutext"));
    struct stat status;
    ASSERT_EQ(lstat(QFile::encodeName(fallback).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
  }
  {
    ScopedEnvironment none("XDG_RUNTIME_DIR", QByteArray());
    EXPECT_EQ(SingleInstanceName(), fallback + QStringLiteral("/QLibStartMutext"));
    chmod(QFile::encodeName(fallback).constData(), 0777);
    EXPECT_EQ(SingleInstanceName(), QString()) << "a fallback folder others may write";
    QDir(fallback).removeRecursively();
    ASSERT_TRUE(QFile::link(open, fallback));
    EXPECT_EQ(SingleInstanceName(), QString()) << "a fallback folder that is a link";
  }
}

// Another user listening at the old, predictable name hears nothing; a plain file planted at the
// name does not let a second instance run beside the first.
TEST_F(HostileStartTest, NamesPlantedAtTheOldOrTheNewPlaceChangeNothing) {
  QLocalServer planted;
  planted.setSocketOptions(QLocalServer::WorldAccessOption);
  const QString oldName =
      QDir::tempPath() + QStringLiteral("/QLibStartMutext-%1").arg(static_cast<qulonglong>(getuid()));
  QLocalServer::removeServer(oldName);
  ASSERT_TRUE(planted.listen(oldName));
  QFile plain(SingleInstanceName());
  plain.remove();
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();

  const QString sum = WriteCalculator(QStringLiteral("Sum.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"A:", u"a", KindNumber);
  });
  TheSettings().remove(QStringLiteral("LastCalc"));
  Start();
  QProcess second;
  second.start(QStringLiteral(KAVELCALC_EXECUTABLE), {sum});
  ASSERT_TRUE(second.waitForStarted());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Main().WindowText() == QStringLiteral("Sum"); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_FALSE(planted.hasPendingConnections());
}

// A request that is not an absolute path free of NUL characters opens nothing.
TEST_F(HostileStartTest, ARequestThatIsNoPathOpensNothing) {
  const QString sum = WriteCalculator(QStringLiteral("Sum.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"A:", u"a", KindNumber);
  });
  TheSettings().remove(QStringLiteral("LastCalc"));
  Start();
  const QByteArray path = QFile::encodeName(sum);
  for (const QByteArray& request : {path + QByteArray("\0/etc/passwd", 12), QByteArray("Sum.ca"),
                                    QByteArray(70 * 1024, '/')}) {
    SendRequest(request);
    EXPECT_EQ(Main().WindowText(), QStringLiteral("_Standard")) << request.left(40).toStdString();
  }
  EXPECT_TRUE(prompts.messages.empty());
  SendRequest(path);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Main().WindowText() == QStringLiteral("Sum"); }, 5000));
}

// A file whose name is not UTF-8, given on the command line to a later start, is opened by that
// name in the running instance.
TEST_F(HostileStartTest, AFileNameThatIsNotUtf8ReachesTheRunningInstanceByItsBytes) {
  const QString written = WriteCalculator(QStringLiteral("Sum.ca"), FieldsStyle::OneLine, [](Form& form) {
    AddInput(form, u"A:", u"a", KindNumber);
  });
  const QByteArray folder = QFile::encodeName(QFileInfo(written).absolutePath());
  const QByteArray name = folder + "/\xff-sum.ca";
  ASSERT_EQ(rename(QFile::encodeName(written).constData(), name.constData()), 0);
  TheSettings().remove(QStringLiteral("LastCalc"));
  Start();
  const pid_t second = fork();
  if (second == 0) {
    execl(KAVELCALC_EXECUTABLE, KAVELCALC_EXECUTABLE, name.constData(), nullptr);
    _exit(127);
  }
  const QString title = ToQString(PathFromBytes("\xff-sum"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Main().WindowText() == title; }, 30000));
  int status = 0;
  waitpid(second, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(NativePath(QFile::decodeName(name)), ToQString(PathFromBytes(name.toStdString())))
      << "as a file dialog gives it";
  Stop();
  unlink(name.constData());  // Qt cannot name it to remove it
}

// The instance answers a process of its own user only. A peer of another user is made as root:
// a child that acts as another user but keeps root's access to files.
TEST(PeerCredentialsTest, OnlyAPeerOfThisUserIsAccepted) {
  if (geteuid() != 0) GTEST_SKIP() << "a peer of another user needs root to be made";
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QByteArray path = QFile::encodeName(scratch.filePath(QStringLiteral("s")));
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 2), 0);
  for (const uid_t peer : {geteuid(), static_cast<uid_t>(54321)}) {
    const pid_t child = fork();
    if (child == 0) {
      if (seteuid(peer) != 0) _exit(2);
      setfsuid(0);
      const int client = socket(AF_UNIX, SOCK_STREAM, 0);
      if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
      char byte;
      read(client, &byte, 1);  // until the parent has looked
      _exit(0);
    }
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(PeerIsThisUser(accepted), peer == geteuid()) << "peer uid " << peer;
    close(accepted);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  close(listener);
}

}  // namespace
}  // namespace kavel::ui_testing
