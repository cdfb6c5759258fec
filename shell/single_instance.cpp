// A later start connects, writes its request (the file's path, or nothing) and disconnects; the
// running instance acts once the connection ends. Both ends talk only to a process of the same
// user.
#include "shell/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "shell/hand_over_request.h"
#include "shell/qt_text.h"

namespace kavel {
namespace {

constexpr int kHandOverMilliseconds = 2000;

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

}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire(const QString& file, HandOver handOver) {
  const QString name = SingleInstanceName();
  if (name.isEmpty()) return true;
  if (HandToRunningInstance(name, file)) return false;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name) && server_->serverError() == QAbstractSocket::AddressInUseError) {
    // Either an instance started at the same moment, or one that crashed left its name behind.
    if (HandToRunningInstance(name, file)) {
      server_.reset();
      return false;
    }
    QLocalServer::removeServer(name);
    server_->listen(name);
  }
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
