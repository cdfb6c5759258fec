// Snapshots of a calculator's model state in the records of its file: what Cancel and undo put
// back. Whatever the calculator stores in its file comes back with it, so data a feature adds to
// the file needs no code of its own here.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/calculator.h"

namespace kavel {

// The whole calculator as its file holds it.
struct CalculatorSnapshot {
  std::vector<std::uint8_t> bytes;
  bool operator==(const CalculatorSnapshot&) const = default;
};

// None when the calculator cannot be written (a text longer than a file stores); the error slot
// stays as it was either way.
std::optional<CalculatorSnapshot> TakeSnapshot(const Calculator& calculator);
// In place: the calculator and its form stay the same objects and keep the path, title and file
// they have; the fields are new (their views go with the old ones) and so are the variables and
// the pools. An error pending before stays pending.
void RestoreSnapshot(Calculator& calculator, const CalculatorSnapshot& snapshot);

}  // namespace kavel
