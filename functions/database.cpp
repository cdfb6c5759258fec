// The database functions Dsum, Dcount, Dcounta, Daverage, Dmin, Dmax, Dproduct, Dstdev,
// Dstdevp, Dvar, Dvarp and Dget. A database is a table's range, its column names the field
// names; the field is a column's name (letter case ignored) or its number. The criteria are a
// table's range too: each row is one alternative (a record passes when any row holds), each of
// its cells a criterion (functions/criteria.h) on the database column of its own column's name
// (all must hold), an empty cell none. Over the field's cells of the records that pass, each
// function works as its list function does on a range: numbers and dates count, an error is the
// result (not for Dcount and Dcounta, which count cells); with no number to work on it is !!Num.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/locale.h"
#include "engine/ranges.h"
#include "engine/stack_ops.h"
#include "functions/criteria.h"
#include "functions/families.h"
#include "statistics/samples.h"

namespace kavel {
namespace {

std::optional<int> ColumnNamed(const RangeArgument& database, std::u16string_view name) {
  for (int column = 0; column < database.Columns(); ++column) {
    if (CompareIgnoringCase(database.ColumnName(column), name) == 0) return column;
  }
  return std::nullopt;
}

// The database column a field names: by its name, or by its number counted from 1.
std::optional<int> FieldColumn(const RangeArgument& database, const ValueCell& field) {
  if (field.type == ValueType::Text) return ColumnNamed(database, TextOf(field));
  if (!field.IsNumeric()) return std::nullopt;
  const double number = std::trunc(field.Double());
  if (number < 1 || number > database.Columns()) return std::nullopt;
  return static_cast<int>(number) - 1;
}

// A criterion and the database column it tests; none where the criteria column's name is no
// database column, so that its row passes no record.
struct Condition {
  std::optional<int> column;
  Criterion criterion;
};

using Alternatives = std::vector<std::vector<Condition>>;

Alternatives ConditionsOf(const RangeArgument& criteria, const RangeArgument& database) {
  Alternatives alternatives(static_cast<std::size_t>(criteria.Rows()));
  for (int column = 0; column < criteria.Columns(); ++column) {
    const std::optional<int> tested = ColumnNamed(database, criteria.ColumnName(column));
    for (int row = 0; row < criteria.Rows(); ++row) {
      const ValueCell& cell = criteria.At(row, column);
      if (cell.type != ValueType::Empty)
        alternatives[static_cast<std::size_t>(row)].push_back({tested, Criterion(cell)});
    }
  }
  return alternatives;
}

bool Passes(const Alternatives& alternatives, const RangeArgument& database, int row) {
  return std::ranges::any_of(alternatives, [&](const std::vector<Condition>& conditions) {
    return std::ranges::all_of(conditions, [&](const Condition& condition) {
      return condition.column && condition.criterion.Matches(database.At(row, *condition.column));
    });
  });
}

// What the functions take from the field's cells of the records that pass.
struct Selection {
  std::vector<double> numbers;  // numbers and dates
  int values = 0;               // cells that are not empty
  int records = 0;
  std::int32_t error = 0;       // the first error among the cells
  ValueCell only;               // the first record's cell, for Dget; owned
  ~Selection() { ReleaseValue(only); }
};

// Pops the three arguments; false with the error pushed when they name no field or criteria.
bool Select(Selection& selection) {
  const RangeArgument criteria;
  const TakenValue field;
  if (field.Cell().type == ValueType::Error) SetPendingError(field.Cell().Int32());
  const RangeArgument database;
  if (!CheckPendingError()) return false;
  const std::optional<int> fieldColumn = FieldColumn(database, field.Cell());
  if (!fieldColumn || criteria.Rows() == 0) {
    PushError(ErrNum);
    return false;
  }
  const Alternatives alternatives = ConditionsOf(criteria, database);
  for (int row = 0; row < database.Rows(); ++row) {
    if (!Passes(alternatives, database, row)) continue;
    const ValueCell& cell = database.At(row, *fieldColumn);
    if (selection.records++ == 0) CopyValue(cell, selection.only);
    if (cell.type != ValueType::Empty) ++selection.values;
    if (cell.IsNumeric()) selection.numbers.push_back(cell.Double());
    if (cell.type == ValueType::Error && selection.error == 0) selection.error = cell.Int32();
  }
  return true;
}

// The functions over the numbers: their error is the result, and they need `needed` numbers.
template <class Compute>
void OverNumbers(std::size_t needed, Compute compute) {
  Selection selection;
  if (!Select(selection)) return;
  if (selection.error != 0) return PushError(selection.error);
  if (selection.numbers.size() < needed) return PushError(ErrNum);
  PushNumber(compute(std::span<const double>(selection.numbers)));
}

double SumOf(std::span<const double> values) {
  double sum = 0;
  for (const double x : values) sum += x;
  return sum;
}

void Dsum() { OverNumbers(0, SumOf); }
void Daverage() {
  OverNumbers(1, [](std::span<const double> v) { return SumOf(v) / static_cast<double>(v.size()); });
}
void Dmin() { OverNumbers(1, [](std::span<const double> v) { return std::ranges::min(v); }); }
void Dmax() { OverNumbers(1, [](std::span<const double> v) { return std::ranges::max(v); }); }
void Dproduct() {
  OverNumbers(0, [](std::span<const double> v) {
    double product = 1;
    for (const double x : v) product *= x;
    return product;
  });
}

template <VarianceOf kind, bool deviation>
void Dspread() {
  OverNumbers(kind == VarianceOf::Sample ? 2 : 1, [](std::span<const double> v) {
    const double variance = StableVariance(v, kind);
    return deviation ? std::sqrt(variance) : variance;
  });
}

// Dcount counts the numbers and dates, Dcounta every cell that is not empty; errors count as
// cells, not as results.
template <bool everyValue>
void CountSelected() {
  Selection selection;
  if (!Select(selection)) return;
  PushNumber(everyValue ? selection.values : static_cast<int>(selection.numbers.size()));
}

// The field of the one record that passes: !!Val when none does, !!Num when several do.
void Dget() {
  Selection selection;
  if (!Select(selection)) return;
  if (selection.records == 0) return PushError(ErrValue);
  if (selection.records > 1) return PushError(ErrNum);
  PushValue(std::exchange(selection.only, EmptyCell()));
}

constexpr EvaluatorBinding kDatabaseEvaluators[] = {
    {u"Dsum", &Dsum},
    {u"Dcount", &CountSelected<false>},
    {u"Dcounta", &CountSelected<true>},
    {u"Daverage", &Daverage},
    {u"Dmin", &Dmin},
    {u"Dmax", &Dmax},
    {u"Dproduct", &Dproduct},
    {u"Dstdev", &Dspread<VarianceOf::Sample, true>},
    {u"Dstdevp", &Dspread<VarianceOf::Population, true>},
    {u"Dvar", &Dspread<VarianceOf::Sample, false>},
    {u"Dvarp", &Dspread<VarianceOf::Population, false>},
    {u"Dget", &Dget},
};

}  // namespace

std::span<const EvaluatorBinding> DatabaseEvaluators() { return kDatabaseEvaluators; }

}  // namespace kavel
