// SingleInstance, SingleInstanceName.
#include "shell/single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace kavel {
namespace {

constexpr int kHandOverMilliseconds = 2000;

// True when an instance answered: the connection itself is the request to come to the front.
bool AskRunningInstanceToRaise(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kHandOverMilliseconds)) return false;
  socket.disconnectFromServer();
  return true;
}

}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire(std::function<void()> raise) {
  const QString name = SingleInstanceName();
  if (AskRunningInstanceToRaise(name)) return false;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name) && server_->serverError() == QAbstractSocket::AddressInUseError) {
    // Either an instance started at the same moment, or one that crashed left its name behind.
    if (AskRunningInstanceToRaise(name)) {
      server_.reset();
      return false;
    }
    QLocalServer::removeServer(name);
    server_->listen(name);
  }
  raise_ = std::move(raise);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (socket->state() == QLocalSocket::UnconnectedState) socket->deleteLater();
      raise_();
    }
  });
  return true;
}

QString SingleInstanceName() {
  return QStringLiteral("QLibStartMutext-%1").arg(static_cast<qulonglong>(getuid()));
}

}  // namespace kavel
