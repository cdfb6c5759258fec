// The statistics batch of kavel_answers: every distribution, inverse and descriptive statistic
// run over pseudo-random arguments from the body to the far tails and the ends of the double
// range, made from a seed the same way in every build. Each function answers with one line, a
// hash of the bits of all its results, so that the desktop and the WebAssembly build can be
// compared over hundreds of thousands of calls without printing them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace kavel {

struct StatisticsBatch {
  std::uint64_t count = 0;  // calls per function
  std::uint64_t seed = 0;
  std::string_view only;    // one function's name, or empty for all of them
  bool listCalls = false;   // one line per call (arguments and result bits) instead of the hash
  bool timed = false;       // the mean time of a call per function goes to `timing`
  bool slowest = false;     // and the slowest call, named with its arguments
};

// Writes one line per function to `out`: its name, the number of calls, of number results and of
// error results, and the hash. Uses variables v1 to v8 of the current variable list.
void RunStatisticsBatch(const StatisticsBatch& batch, std::ostream& out, std::ostream& timing);

}  // namespace kavel
