// The current calculator's variable list: its entries in list order, with an index by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/value_cell.h"

namespace kavel {

// One entry of a calculator's variable list: a name and its value cell.
struct Variable {
  std::u16string name;
  ValueCell value;
  bool orphaned = false;  // its field was deleted; a later variable of the same name takes over
};

// The entries in list order. Compiled code names a variable by its place in the list, so entries
// are only appended, renamed or all cleared; a name is looked up through an index, so building
// or loading a calculator of many variables stays linear. The container's names follow the
// standard library's, as the list is used like a vector everywhere.
class VariableEntries {
 public:
  using iterator = std::vector<Variable>::iterator;
  using const_iterator = std::vector<Variable>::const_iterator;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  Variable& operator[](std::size_t index) { return entries_[index]; }
  const Variable& operator[](std::size_t index) const { return entries_[index]; }
  Variable& at(std::size_t index) { return entries_.at(index); }
  const Variable& at(std::size_t index) const { return entries_.at(index); }
  Variable& back() { return entries_.back(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  void push_back(Variable variable) { entries_.push_back(std::move(variable)); }
  // An entry is indexed by the name it has when it is first looked up after being appended.
  Variable& emplace_back() { return entries_.emplace_back(); }
  void clear();

  // The first entry in list order called name, letter case ignored, orphans included; or -1.
  std::int32_t Find(std::u16string_view name) const;
  // Once an entry may have been looked up, its name changes only through here.
  void Rename(std::size_t index, std::u16string_view name);

 private:
  void IndexNewEntries() const;

  std::vector<Variable> entries_;
  // Case-folded name to the places of the entries so called, ascending; covers the first
  // indexed_ entries and takes in the rest at the next look-up.
  mutable std::unordered_map<std::u16string, std::vector<std::int32_t>> places_;
  mutable std::size_t indexed_ = 0;
};

// The current calculator's variables, its circular-reference flag and the first orphaned variable
// a formula read. The document layer owns the calculator; the interpreter reads the list through
// this one engine-wide place.
struct VariableList {
  VariableEntries entries;
  bool circularReference = false;
  std::int32_t orphanRead = -1;
};
VariableList& CurrentVariables();

}  // namespace kavel
