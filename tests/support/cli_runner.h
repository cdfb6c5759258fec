// Runs the built kavelcalc-cli (beside the test program's folder, or $KAVELCALC_CLI) and
// collects its exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kavel::testing {

inline std::filesystem::path CliProgram() {
  if (const char* chosen = std::getenv("KAVELCALC_CLI")) return chosen;
  const auto tests = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return tests.parent_path() / "cli" / "kavelcalc-cli";
}

inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line that ends a usage error of the command ("" for one before any command).
inline std::string UsageTail(const std::string& command = "") {
  const std::string help =
      command.empty() ? "kavelcalc-cli --help" : "kavelcalc-cli " + command + " --help";
  return "Try '" + help + "' for more information.\n";
}

struct CliOutcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the program with the arguments; stderr goes through a file in `scratch`, named after this
// process so that tests running side by side never share it. With a deadline, a program still
// running then is killed (status 137), so that a hang fails the test instead of stalling it.
inline CliOutcome RunCli(const std::vector<std::string>& args,
                         const std::filesystem::path& scratch, int deadlineSeconds = 0) {
  std::string command = ShellQuoted(CliProgram().string());
  if (deadlineSeconds > 0) {
    command = "timeout -s KILL " + std::to_string(deadlineSeconds) + " " + command;
  }
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  const auto errors = scratch / ("kavelcalc-cli-stderr-" + std::to_string(getpid()) + ".txt");
  command += " 2>" + ShellQuoted(errors.string());
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadWholeFile(errors)};
}

}  // namespace kavel::testing
