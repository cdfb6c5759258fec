// Functions over whole ranges: Countif and Sumif test each cell against a criterion
// (functions/criteria.h); Sumproduct multiplies ranges of one shape place by place; Sumxmy2,
// Sumx2my2 and Sumx2py2 sum over the pairs of two series; Subtotal hands its references to the
// aggregate its first argument names. Any value that is not a range is a range of one cell.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/evaluator_shapes.h"
#include "engine/ranges.h"
#include "engine/stack_ops.h"
#include "functions/catalogue.h"
#include "functions/criteria.h"
#include "functions/families.h"

namespace kavel {
namespace {

// The criterion is a plain value; a range there is !!Val and an error is the result.
bool CriterionIsResult(const TakenValue& criterion) {
  if (criterion.Cell().type == ValueType::Error) SetPendingError(criterion.Cell().Int32());
  if (criterion.Cell().type == ValueType::RangeRef) SetPendingError(ErrValue);
  return !CheckPendingError();
}

void Countif() {
  const TakenValue criterion;
  const RangeArgument range;
  if (CriterionIsResult(criterion)) return;
  const Criterion test(criterion.Cell());
  int count = 0;
  range.ForEach([&](const ValueCell& cell) { count += test.Matches(cell) ? 1 : 0; });
  PushNumber(count);
}

// The numbers of the sum range at the places whose cells match, the tested range itself without
// one; the two must have one shape, and an error among the cells summed is the result.
void Sumif() {
  std::unique_ptr<RangeArgument> summed;
  if (ArgCount() == 3) summed = std::make_unique<RangeArgument>();
  const TakenValue criterion;
  const RangeArgument tested;
  if (CriterionIsResult(criterion)) return;
  const RangeArgument& values = summed ? *summed : tested;
  if (values.Rows() != tested.Rows() || values.Columns() != tested.Columns())
    return PushError(ErrValue);
  const Criterion test(criterion.Cell());
  double sum = 0;
  std::int32_t error = 0;
  ForEachPlace(tested, values, [&](const ValueCell& cell, const ValueCell& value) {
    if (error != 0 || !test.Matches(cell)) return;
    if (value.type == ValueType::Error) error = value.Int32();
    if (value.IsNumeric()) sum += value.Double();
  });
  if (error != 0) return PushError(error);
  PushNumber(sum);
}

// The ranges' rows, stepping on together.
struct RowCursors {
  std::array<const ValueCell*, 256> rows{};
  std::array<std::size_t, 256> strides{};
  std::size_t count = 0;
  int height = 0;
  int width = 0;
};

// The sum over the places of the product of the ranges' cells; kCount, when not 0, is the number
// of ranges, known when compiled so the loop over them unrolls.
template <std::size_t kCount>
NumberResult SumOfProducts(RowCursors cursors) {
  const std::size_t count = kCount != 0 ? kCount : cursors.count;
  double sum = 0;
  for (int r = 0; r < cursors.height; ++r) {
    for (int c = 0; c < cursors.width; ++c) {
      double product = 1;
      for (std::size_t k = 0; k < count; ++k) {
        const ValueCell& cell = cursors.rows[k][c];
        if (cell.IsNumeric()) {
          product *= cell.Double();
        } else if (cell.type == ValueType::Error) {
          return NumberResult::Error(cell.Int32());
        } else {
          product = 0;
        }
      }
      sum += product;
    }
    for (std::size_t k = 0; k < count; ++k) cursors.rows[k] += cursors.strides[k];
  }
  return sum;
}

// Each argument a range; all of one shape. Cells that hold no number count as 0; the first
// error, place by place, is the result.
void Sumproduct() {
  std::vector<std::unique_ptr<RangeArgument>> ranges(ArgCount());
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
    *range = std::make_unique<RangeArgument>();
  if (!CheckPendingError()) return;
  RowCursors cursors;
  cursors.count = ranges.size();
  cursors.height = ranges.front()->Rows();
  cursors.width = ranges.front()->Columns();
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    if (ranges[k]->Rows() != cursors.height || ranges[k]->Columns() != cursors.width)
      return PushError(ErrValue);
    cursors.rows[k] = ranges[k]->Row(0);
    cursors.strides[k] = ranges[k]->Stride();
  }
  PushResult(cursors.count == 2 ? SumOfProducts<2>(cursors) : SumOfProducts<0>(cursors));
}

template <double (*term)(double, double)>
void SumOverPairs() {
  const RangeArgument second;
  const RangeArgument first;
  if (!CheckPendingError()) return;
  const NumberPairs pairs = CollectPairs(first, second);
  if (pairs.error != 0) return PushError(pairs.error);
  double sum = 0;
  for (std::size_t i = 0; i < pairs.x.size(); ++i) sum += term(pairs.x[i], pairs.y[i]);
  PushNumber(sum);
}

double SquaredDifference(double x, double y) { return (x - y) * (x - y); }
double DifferenceOfSquares(double x, double y) { return x * x - y * y; }
double SumOfSquares(double x, double y) { return x * x + y * y; }

// Subtotal's function numbers 1 to 11, and the same 101 to 111 (which in spreadsheets skip
// hidden rows; a table has none).
constexpr std::array<std::u16string_view, 11> kSubtotalFunctions = {
    u"Average", u"Count", u"CountA", u"Max", u"Min", u"Product",
    u"Stdev",   u"StdevP", u"Sum",   u"Var", u"VarP"};

Evaluator SubtotalEvaluator(std::int32_t number) {
  if (number >= 101) number -= 100;
  if (number < 1 || number > static_cast<std::int32_t>(kSubtotalFunctions.size())) return nullptr;
  const auto row = FindFunction(kSubtotalFunctions[static_cast<std::size_t>(number - 1)]);
  return row ? FunctionCatalogue()[*row].evaluator : nullptr;
}

// The function number lies beneath the references: they are set aside while it is read, then
// handed on as the named function's own arguments.
void Subtotal() {
  const auto references = static_cast<std::uint8_t>(ArgCount() - 1);
  std::vector<ValueCell> setAside(references);
  for (auto cell = setAside.rbegin(); cell != setAside.rend(); ++cell) *cell = TakeValue();
  const std::int32_t number = PopInteger();
  const Evaluator evaluate = SubtotalEvaluator(number);
  if (PendingError() != 0 || evaluate == nullptr) {
    for (ValueCell& cell : setAside) ReleaseValue(cell);
    if (CheckPendingError()) PushError(ErrNum);
    return;
  }
  for (const ValueCell& cell : setAside) PushValue(cell);
  CallEvaluator(evaluate, references);
}

constexpr EvaluatorBinding kArrayEvaluators[] = {
    {u"Countif", &Countif},
    {u"Sumif", &Sumif},
    {u"Sumproduct", &Sumproduct},
    {u"Sumxmy2", &SumOverPairs<SquaredDifference>},
    {u"Sumx2my2", &SumOverPairs<DifferenceOfSquares>},
    {u"Sumx2py2", &SumOverPairs<SumOfSquares>},
    {u"Subtotal", &Subtotal},
};

}  // namespace

std::span<const EvaluatorBinding> ArrayEvaluators() { return kArrayEvaluators; }

}  // namespace kavel
