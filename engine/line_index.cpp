/*
 * Sorts a line's cells by lookup class in one pass and answers first-place queries from hash maps.
 * The constructor reserves room, then hands the cells to Add in ascending place order, and Add
 * fills both the per-class lists and the maps. That order keeps the places in each list ascending
 * and makes the first insertion of a value its lowest place.
 */
#include "engine/line_index.h"

#include "engine/locale.h"
#include "engine/pools.h"

namespace kavel {

LookupClass LookupClassOf(const ValueCell& cell) {
  switch (cell.type) {
    case ValueType::Number:
    case ValueType::DateTime: return LookupClass::Number;
    case ValueType::Text: return LookupClass::Text;
    case ValueType::Logical: return LookupClass::Logical;
    default: return LookupClass::None;
  }
}

// Most lines hold one class: room for the whole line in the maps, the lists grow as needed.
void LineIndex::Reserve(std::size_t length) {
  firstNumber_.reserve(length);
}

void LineIndex::Add(std::int32_t place, const ValueCell& cell) {
  const LookupClass lookupClass = LookupClassOf(cell);
  // None has no slot in classes_, so this return must come before the indexing below.
  if (lookupClass == LookupClass::None) return;
  ClassCells& cells = classes_[static_cast<std::size_t>(lookupClass)];
  cells.places.push_back(place);
  switch (lookupClass) {
    case LookupClass::Number:
      cells.numbers.push_back(cell.Double());
      // try_emplace leaves an existing entry alone: with 5 at places 2 and 7, FirstNumber(5) gives
      // 2.
      firstNumber_.try_emplace(cell.Double(), place);
      break;
    case LookupClass::Text:
      // Stored folded, so FirstText finds a text only by a key folded the same way.
      cells.texts.push_back(FoldCase(Strings().Text(cell.Int32())));
      firstText_.try_emplace(cells.texts.back(), place);
      break;
    case LookupClass::Logical: {
      const bool truth = cell.Int32() != 0;
      cells.numbers.push_back(truth ? 1 : 0);
      if (!firstLogical_[truth]) firstLogical_[truth] = place;
      break;
    }
    case LookupClass::None: break;
  }
}

std::optional<std::int32_t> LineIndex::FirstNumber(double value) const {
  const auto found = firstNumber_.find(value);
  if (found == firstNumber_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int32_t> LineIndex::FirstText(const std::u16string& folded) const {
  const auto found = firstText_.find(folded);
  if (found == firstText_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int32_t> LineIndex::FirstLogical(bool value) const {
  return firstLogical_[value];
}

}  // namespace kavel
