// SingleInstance, SingleInstanceName. A later start connects, writes the file's path in UTF-8
// (nothing when it has none) and disconnects; the running instance acts once the connection
// ends.
#include "shell/single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

namespace kavel {
namespace {

constexpr int kHandOverMilliseconds = 2000;
// A path longer than any the file system takes is no request: the connection is dropped.
constexpr qint64 kLongestRequest = 64 * 1024;

// True when an instance answered and took the request.
bool HandToRunningInstance(const QString& name, const QString& file) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kHandOverMilliseconds)) return false;
  socket.write(file.toUtf8());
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
// that ended before it was taken up has its bytes waiting already.
void SingleInstance::Serve() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto request = std::make_shared<QByteArray>();
    auto gather = [socket, request] {
      request->append(socket->readAll());
      if (request->size() > kLongestRequest) socket->abort();
    };
    auto finish = [this, socket, request, gather] {
      gather();
      socket->deleteLater();
      if (request->size() <= kLongestRequest) handOver_(QString::fromUtf8(*request));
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
  return QStringLiteral("QLibStartMutext-%1").arg(static_cast<qulonglong>(getuid()));
}

}  // namespace kavel
