// Lookups: VLookup, HLookup, Lookup and Match search a line of a range for a key, Index picks a
// cell, a row or a column of a range, and Rows, Columns and Countblank measure one. A key is
// compared only with cells of its own class (numbers and dates, texts ignoring case, logical
// values); an exact search takes the first equal cell (a text key's * and ? are wildcards), a
// sorted one bisects as spreadsheets do. Any value that is not a range is a range of one cell.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/line_index.h"
#include "engine/locale.h"
#include "engine/ranges.h"
#include "engine/stack_ops.h"
#include "engine/tables.h"
#include "functions/families.h"
#include "functions/wildcards.h"

namespace kavel {
namespace {

// The key a lookup searches for, as a line's index holds its values.
struct Key {
  LookupClass lookupClass = LookupClass::None;
  double number = 0;  // a number, or a logical value as 1 or 0
  std::u16string text;  // case-folded
};

Key KeyOf(const ValueCell& value) {
  Key key;
  key.lookupClass = LookupClassOf(value);
  if (key.lookupClass == LookupClass::Number) key.number = value.Double();
  if (key.lookupClass == LookupClass::Logical) key.number = value.Int32() != 0 ? 1 : 0;
  if (key.lookupClass == LookupClass::Text) key.text = FoldCase(TextOf(value));
  return key;
}

// The first place holding the key; a text key with wildcards is matched against each text.
std::optional<std::int32_t> FindExact(const LineIndex& line, const Key& key) {
  switch (key.lookupClass) {
    case LookupClass::Number: return line.FirstNumber(key.number);
    case LookupClass::Logical: return line.FirstLogical(key.number != 0);
    case LookupClass::Text: {
      if (!HasWildcards(key.text)) return line.FirstText(key.text);
      const ClassCells& texts = line.Of(LookupClass::Text);
      for (std::size_t i = 0; i < texts.texts.size(); ++i) {
        if (WildcardMatches(key.text, texts.texts[i])) return texts.places[i];
      }
      return std::nullopt;
    }
    case LookupClass::None: return std::nullopt;
  }
  return std::nullopt;
}

// The order of the i-th cell of its class against the key: negative, zero or positive.
int CompareWithKey(const ClassCells& cells, std::size_t i, const Key& key) {
  if (key.lookupClass == LookupClass::Text) return cells.texts[i].compare(key.text);
  const double value = cells.numbers[i];
  return value < key.number ? -1 : (value > key.number ? 1 : 0);
}

// The bisection of spreadsheets over a line they take as sorted: ascending, the last value not
// above the key; descending, the last value not below it. Meeting the key itself it stops, then
// steps to the last of its equals (ascending) or the first (descending). On a line that is not
// sorted it finds what that bisection finds.
std::optional<std::int32_t> FindSorted(const LineIndex& line, const Key& key, bool descending) {
  if (key.lookupClass == LookupClass::None) return std::nullopt;
  const ClassCells& cells = line.Of(key.lookupClass);
  std::ptrdiff_t low = 0;
  std::ptrdiff_t high = static_cast<std::ptrdiff_t>(cells.places.size()) - 1;
  std::optional<std::int32_t> found;
  while (low <= high) {
    std::ptrdiff_t middle = low + (high - low) / 2;
    const int order = CompareWithKey(cells, static_cast<std::size_t>(middle), key);
    if (order == 0) {
      const std::ptrdiff_t step = descending ? -1 : 1;
      const std::ptrdiff_t end = descending ? -1 : static_cast<std::ptrdiff_t>(cells.places.size());
      while (middle + step != end &&
             CompareWithKey(cells, static_cast<std::size_t>(middle + step), key) == 0) {
        middle += step;
      }
      return cells.places[static_cast<std::size_t>(middle)];
    }
    if ((order < 0) != descending) {
      found = cells.places[static_cast<std::size_t>(middle)];
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

enum class Search { Exact, Ascending, Descending };

std::optional<std::int32_t> Find(const LineIndex& line, const Key& key, Search search) {
  if (search == Search::Exact) return FindExact(line, key);
  return FindSorted(line, key, search == Search::Descending);
}

// The key is the first argument, so its error wins over the others'; a range is no key.
bool KeyIsResult(const TakenValue& key) {
  if (key.Cell().type == ValueType::Error) {
    SetPendingError(key.Cell().Int32());
  } else if (key.Cell().type == ValueType::RangeRef) {
    SetPendingError(ErrValue);
  }
  return !CheckPendingError();
}

void PushCopy(const ValueCell& cell) {
  ValueCell copy;
  CopyValue(cell, copy);
  PushValue(copy);
}

enum class Direction { Down, Across };

// VLookup searches the range's first column and answers from the index-th column of the row it
// finds; HLookup searches the first row and answers from the index-th row.
template <Direction direction>
void LookupInTable() {
  const bool sorted = ArgCount() == 4 ? PopLogical() != 0 : true;
  const std::int32_t index = PopInteger();
  const RangeArgument range;
  const TakenValue key;
  if (KeyIsResult(key)) return;
  const int size = direction == Direction::Down ? range.Columns() : range.Rows();
  if (index < 1) return PushError(ErrValue);
  if (index > size) return PushError(ErrRef);
  const LineIndex& line = direction == Direction::Down ? range.ColumnLine(0) : range.RowLine(0);
  const auto found = Find(line, KeyOf(key.Cell()), sorted ? Search::Ascending : Search::Exact);
  if (!found) return PushError(ErrNA);
  PushCopy(direction == Direction::Down ? range.At(*found, index - 1) : range.At(index - 1, *found));
}

// Match type: 1 or more sorted ascending (the default), 0 exact, below 0 sorted descending. The
// place is counted from 1; a range of more than one row and column has no places.
void Match() {
  const double type = ArgCount() == 3 ? PopNumber() : 1;
  const RangeArgument range;
  const TakenValue key;
  if (KeyIsResult(key)) return;
  if (!range.IsLine() || range.Size() == 0) return PushError(ErrNA);
  const Search search = type > 0 ? Search::Ascending : (type < 0 ? Search::Descending : Search::Exact);
  const auto found = Find(range.Line(), KeyOf(key.Cell()), search);
  if (!found) return PushError(ErrNA);
  PushNumber(*found + 1);
}

// The vector form: the place the sorted search finds in the first line, taken in the second
// (in reading order, whatever its shape).
void Lookup() {
  const RangeArgument results;
  const RangeArgument searched;
  const TakenValue key;
  if (KeyIsResult(key)) return;
  if (!searched.IsLine() || searched.Size() == 0) return PushError(ErrNA);
  const auto found = FindSorted(searched.Line(), KeyOf(key.Cell()), false);
  if (!found || static_cast<std::size_t>(*found) >= results.Size()) return PushError(ErrNA);
  PushCopy(results.At(static_cast<std::size_t>(*found)));
}

// Index: row r and column c give a cell's value; row 0 gives every row of the range, column 0
// every column, as a range (a range of one cell that does not follow its table's rows is its
// value). Places beyond the range, negative ones and an area other than 1 are !!Ref.
void Index() {
  const std::int32_t area = ArgCount() == 4 ? PopInteger() : 1;
  const std::int32_t column = PopInteger();
  const std::int32_t row = PopInteger();
  const RangeArgument range;
  if (!CheckPendingError()) return;
  if (area != 1 || row < 0 || column < 0 || row > range.Rows() || column > range.Columns())
    return PushError(ErrRef);
  if (row > 0 && column > 0) return PushCopy(range.At(row - 1, column - 1));
  const int rows = row == 0 ? range.Rows() : 1;
  const int columns = column == 0 ? range.Columns() : 1;
  if (!range.OfTable()) return PushCopy(range.At(0, 0));
  TableRange part = range.Block();
  if (column > 0) part.firstColumn = part.lastColumn = part.firstColumn + column - 1;
  const bool followsRows = row == 0 && part.row == TableRange::kAllRows;
  if (!followsRows && rows * columns == 1) return PushCopy(range.At(row > 0 ? row - 1 : 0, column > 0 ? column - 1 : 0));
  if (row > 0 && part.row == TableRange::kAllRows) part.row = static_cast<std::uint32_t>(row - 1);
  PushValue(RangeCell(part));
}

template <int (RangeArgument::*measure)() const>
void Measure() {
  const RangeArgument range;
  if (!CheckPendingError()) return;
  PushNumber((range.*measure)());
}

// Empty cells and cells holding the empty text.
void Countblank() {
  const RangeArgument range;
  if (!CheckPendingError()) return;
  int count = 0;
  range.ForEach([&](const ValueCell& cell) {
    if (cell.type == ValueType::Empty || (cell.type == ValueType::Text && TextOf(cell).empty()))
      ++count;
  });
  PushNumber(count);
}

constexpr EvaluatorBinding kLookupEvaluators[] = {
    {u"VLookup", &LookupInTable<Direction::Down>},
    {u"HLookup", &LookupInTable<Direction::Across>},
    {u"Lookup", &Lookup},
    {u"Match", &Match},
    {u"Index", &Index},
    {u"Rows", &Measure<&RangeArgument::Rows>},
    {u"Columns", &Measure<&RangeArgument::Columns>},
    {u"Countblank", &Countblank},
};

}  // namespace

std::span<const EvaluatorBinding> LookupEvaluators() { return kLookupEvaluators; }

}  // namespace kavel
