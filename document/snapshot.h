// Snapshots of a calculator's model state in the records of its file: what Cancel and undo put
// back. Whatever a field or the calculator stores in its file comes back with it, so data a
// feature adds to the file needs no code of its own here.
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

// One field and its variable as the file holds them: everything a commit changes in it.
struct FieldSnapshot {
  std::vector<std::uint8_t> bytes;
  bool operator==(const FieldSnapshot&) const = default;
};

// None when the calculator cannot be written (a text longer than a file stores); the error slot
// stays as it was either way.
std::optional<CalculatorSnapshot> TakeSnapshot(const Calculator& calculator);
// In place: the calculator and its form stay the same objects and keep the path, title and file
// they have; the fields are new (their views go with the old ones) and so are the variables and
// the pools. An error pending before stays pending.
void RestoreSnapshot(Calculator& calculator, const CalculatorSnapshot& snapshot);

// As TakeSnapshot, for one field.
std::optional<FieldSnapshot> TakeFieldSnapshot(const Field& field);
// The field reads its record again and its variable gets the value stored with it, in place:
// the field keeps its view, and shows the value at the next recalculation. The snapshot is one of
// this field taken while the form had the design it has now.
void RestoreFieldSnapshot(Field& field, const FieldSnapshot& snapshot);

}  // namespace kavel
