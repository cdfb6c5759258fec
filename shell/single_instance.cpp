// A later start connects, writes its request (the file's path, or nothing) and disconnects; the
// running instance acts once the connection ends. Both ends talk only to a process of the same
// user.
#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "shell/hand_over_request.h"
#include "shell/qt_text.h"

namespace kavel {
namespace {

constexpr int kHandOverMilliseconds = 2000;
// How long a later start looks for the instance that holds the lock: it may be starting still.
constexpr int kFindInstanceMilliseconds = 10000;
constexpr int kRetryMilliseconds = 20;

// A folder no other user can enter or change: ours, not a link, closed to group and others.
bool IsPrivateFolder(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

// The user's runtime folder, when it is private as it should be; else a folder of our own in the
// temporary folder, made private. None when neither can be had: a folder of that name that is
// not ours is never used.
std::optional<std::string> InstanceFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) return runtime;
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
  folder += "/kavelcalc-" + std::to_string(geteuid());
  mkdir(folder.c_str(), 0700);
  if (IsPrivateFolder(folder)) return folder;
  return std::nullopt;
}

// True when an instance of this user answered and took the request.
bool HandToRunningInstance(const QString& name, const QString& file) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kHandOverMilliseconds)) return false;
  if (!PeerIsThisUser(static_cast<int>(socket.socketDescriptor()))) {
    socket.abort();
    return false;
  }
  const std::string request = HandOverRequest(ToU16String(file));
  socket.write(request.data(), static_cast<qint64>(request.size()));
  socket.flush();
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kHandOverMilliseconds)) {
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) {
    socket.waitForDisconnected(kHandOverMilliseconds);
  }
  return true;
}

// The lock file beside the socket, open; -1 when it cannot be made.
int OpenLock(const QString& name) {
  const QByteArray path = QFile::encodeName(name) + ".lock";
  return open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// True when the lock is now ours; false while another process holds it.
bool TakeLock(int lock) {
  while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A later start: hands over to the instance that holds the lock, which may not listen yet. False
// when the lock came free first, so that this start is the instance after all.
bool YieldToLockHolder(const QString& name, const QString& file, int lock) {
  const QDeadlineTimer deadline(kFindInstanceMilliseconds);
  for (;;) {
    if (HandToRunningInstance(name, file)) return true;
    if (TakeLock(lock)) return false;
    // One that holds on without ever answering is still the one instance.
    if (deadline.hasExpired()) return true;
    QThread::msleep(kRetryMilliseconds);
  }
}

}  // namespace

SingleInstance::SingleInstance() = default;

// The name goes before the lock: a start that takes the lock next binds the name anew, and this
// server's closing would remove its socket.
SingleInstance::~SingleInstance() {
  server_.reset();
  if (lock_ >= 0) close(lock_);
}

// The instance is the process that holds the lock, for as long as it runs: of starts at the same
// moment exactly one takes it, and the kernel lets go of it when that process ends, however it
// ends.
bool SingleInstance::Acquire(const QString& file, HandOver handOver) {
  const QString name = SingleInstanceName();
  if (name.isEmpty()) return true;
  lock_ = OpenLock(name);
  if (lock_ < 0) {
    // No lock to be had: an instance that answers is the one.
    if (HandToRunningInstance(name, file)) return false;
  } else if (!TakeLock(lock_) && YieldToLockHolder(name, file, lock_)) {
    return false;
  }
  // Whatever is left at the name is no instance's: a crashed one's socket, or something planted.
  QLocalServer::removeServer(name);
  server_ = std::make_unique<QLocalServer>();
  server_->listen(name);
  handOver_ = std::move(handOver);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                   [this] { Serve(); });
  return true;
}

// Each connection's bytes are gathered until it ends; then they are the request. A connection
// that ended before it was taken up has its bytes waiting already. A peer of another user is
// dropped unheard.
void SingleInstance::Serve() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto request = std::make_shared<QByteArray>();
    auto gather = [socket, request] {
      if (!socket->isOpen()) return;
      request->append(socket->readAll());
      if (static_cast<std::size_t>(request->size()) > kLongestHandOverRequest) socket->abort();
    };
    auto finish = [this, socket, request, gather] {
      gather();
      socket->deleteLater();
      const auto file =
          ParseHandOverRequest(std::string_view(request->constData(), request->size()));
      if (file) handOver_(ToQString(*file));
    };
    if (socket->state() != QLocalSocket::ConnectedState) {
      finish();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::readyRead, socket, gather);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, finish);
  }
}

QString SingleInstanceName() {
  const std::optional<std::string> folder = InstanceFolder();
  if (!folder) return {};
  return QFile::decodeName(QByteArray::fromStdString(*folder + "/QLibStartMutext"));
}

bool PeerIsThisUser(int socketDescriptor) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         length == sizeof peer && peer.uid == geteuid();
}

}  // namespace kavel
