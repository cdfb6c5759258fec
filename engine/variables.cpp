/*
 * Finds variables by case-folded name through an index filled lazily: Find first takes in entries
 * appended since the last look-up, and Rename moves those already indexed.
 */
#include "engine/variables.h"

#include <algorithm>

#include "engine/locale.h"

namespace kavel {

void VariableEntries::clear() {
  entries_.clear();
  places_.clear();
  indexed_ = 0;
}

std::int32_t VariableEntries::Find(std::u16string_view name) const {
  IndexNewEntries();
  const auto found = places_.find(FoldCase(name));
  // Rename can leave a name's list empty, which also means not found.
  return found == places_.end() || found->second.empty() ? -1 : found->second.front();
}

void VariableEntries::Rename(std::size_t index, std::u16string_view name) {
  Variable& entry = entries_.at(index);
  // An entry not yet indexed is filed under its new name at the next look-up.
  if (index < indexed_) {
    std::vector<std::int32_t>& old = places_[FoldCase(entry.name)];
    old.erase(std::ranges::find(old, static_cast<std::int32_t>(index)));
    // Sorted insertion keeps Find's front() the earliest: 1 joining {0, 4} gives {0, 1, 4}.
    std::vector<std::int32_t>& fresh = places_[FoldCase(name)];
    fresh.insert(std::ranges::upper_bound(fresh, static_cast<std::int32_t>(index)),
                 static_cast<std::int32_t>(index));
  }
  entry.name = name;
}

void VariableEntries::IndexNewEntries() const {
  for (; indexed_ < entries_.size(); ++indexed_) {
    places_[FoldCase(entries_[indexed_].name)].push_back(static_cast<std::int32_t>(indexed_));
  }
}

}  // namespace kavel
