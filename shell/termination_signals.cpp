// The signals reach the event loop over a socket pair watched by a QSocketNotifier.
#include "shell/termination_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kavel {
namespace {

// The writing end for the handler; one set of handlers at a time.
volatile std::sig_atomic_t signalSocket = -1;

void OnTerminationSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalSocket, &byte, 1);
  errno = savedErrno;
}

void Install(int signal, struct sigaction& previous) {
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &previous);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_.data()) != 0) {
    return;  // the signals keep their default: the program ends without saving
  }
  signalSocket = sockets_[0];
  notifier_ = std::make_unique<QSocketNotifier>(sockets_[1], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { OnReadable(); });
  Install(SIGTERM, previousTerm_);
  Install(SIGHUP, previousHangUp_);
}

TerminationSignals::~TerminationSignals() {
  if (notifier_ == nullptr) return;
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGHUP, &previousHangUp_, nullptr);
  signalSocket = -1;
  notifier_.reset();
  close(sockets_[0]);
  close(sockets_[1]);
}

// Several signals before the loop looks are one request to end.
void TerminationSignals::OnReadable() {
  char bytes[16];
  while (read(sockets_[1], bytes, sizeof bytes) > 0) {
  }
  onSignal_();
}

}  // namespace kavel
