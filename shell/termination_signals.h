// TerminationSignals: SIGTERM (a logout, a kill) and SIGHUP (a closed terminal) reach the event
// loop as a call, so that the program can end as its own Exit does.
#pragma once

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <functional>
#include <memory>

namespace kavel {

class TerminationSignals {
 public:
  // While it exists, either signal runs onSignal from the event loop. The handler itself only
  // writes a byte to a socket pair: nothing else is safe inside a signal handler.
  explicit TerminationSignals(std::function<void()> onSignal);
  ~TerminationSignals();  // the handlers of before come back
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void OnReadable();

  std::function<void()> onSignal_;
  std::array<int, 2> sockets_ = {-1, -1};  // the handler writes to [0], the loop reads [1]
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previousTerm_ = {};
  struct sigaction previousHangUp_ = {};
};

}  // namespace kavel
