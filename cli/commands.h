// The subcommands of kavelcalc-cli. Each takes the arguments after its name and returns the
// exit status: 0 success, 1 an error was reported, 2 usage error.
#pragma once

#include <span>
#include <string>

namespace kavel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;

int EvalCommand(std::span<const std::string> args, bool json);
int PrintCommand(std::span<const std::string> args, bool json);
int FunctionsCommand(std::span<const std::string> args, bool json);

// Prints "kavelcalc-cli: <message>" on stderr and returns kExitUsage.
int UsageError(const std::string& message);

}  // namespace kavel::cli
