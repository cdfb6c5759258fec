// The accuracy the statistical functions promise, and how a failing value is shown.
#pragma once

#include <charconv>
#include <string>

namespace kavel::testing {

// Relative error allowed in the body of a distribution and in its far tails.
inline constexpr double kBodyTolerance = 1e-14;
inline constexpr double kTailTolerance = 1e-12;

enum class Region { Body, Tail };

// The shortest text that reads back as x.
inline std::string Digits(double x) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

}  // namespace kavel::testing
