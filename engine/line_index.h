// A line of cells (a column or a row of a table, or a single value) sorted out for lookups: the
// cells of each class in line order, for bisection, and the first place of each value, for an
// exact match without a scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/value_cell.h"

namespace kavel {

// A lookup compares a key only with cells of its own class: numbers and dates are one class,
// texts another, logical values a third. Empty cells and errors are in none and never match.
enum class LookupClass : std::uint8_t { Number, Text, Logical, None };

LookupClass LookupClassOf(const ValueCell& cell);

// The cells of one class, in line order: their places, and their values as a lookup orders them
// (numbers, logical values as 0 and 1, texts case-folded so that letter case does not count).
struct ClassCells {
  std::vector<std::int32_t> places;
  std::vector<double> numbers;        // the Number and Logical classes
  std::vector<std::u16string> texts;  // the Text class
};

class LineIndex {
 public:
  // From the cells cellAt(0) .. cellAt(length - 1).
  template <class CellAt>
  LineIndex(std::size_t length, CellAt cellAt) {
    Reserve(length);
    for (std::size_t place = 0; place < length; ++place)
      Add(static_cast<std::int32_t>(place), cellAt(place));
  }

  const ClassCells& Of(LookupClass lookupClass) const {
    return classes_[static_cast<std::size_t>(lookupClass)];
  }
  // The first place holding this value of the class (texts given case-folded), if any.
  std::optional<std::int32_t> FirstNumber(double value) const;
  std::optional<std::int32_t> FirstText(const std::u16string& folded) const;
  std::optional<std::int32_t> FirstLogical(bool value) const;

 private:
  void Reserve(std::size_t length);
  void Add(std::int32_t place, const ValueCell& cell);

  ClassCells classes_[3];
  std::unordered_map<double, std::int32_t> firstNumber_;
  std::unordered_map<std::u16string, std::int32_t> firstText_;
  std::optional<std::int32_t> firstLogical_[2];
};

}  // namespace kavel
