// Runs work in a child process with a deadline, so that a hang fails a test instead of stalling
// the run.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace kavel::testing {

// The child's exit status, or none when it did not end within the deadline (it is then killed).
inline std::optional<int> ExitStatusWithin(std::chrono::seconds deadline,
                                           const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) _exit(work());
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

}  // namespace kavel::testing
