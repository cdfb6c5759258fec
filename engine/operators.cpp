// The operators: arithmetic, power, percent, concatenation and the comparisons, each popping its
// operands with the stack operations and pushing one result.
#include "engine/operators.h"

#include <cmath>
#include <string>

#include "engine/interpreter_state.h"
#include "engine/locale.h"
#include "engine/pools.h"
#include "engine/stack_ops.h"

namespace kavel::detail {

template <Arithmetic op>
void ExecArithmetic() {
  const bool rightIsDate = TopIs(ValueType::DateTime);
  const double right = PopNumber();
  const bool leftIsDate = TopIs(ValueType::DateTime);
  const double left = PopNumber();
  if (!CheckPendingError()) return;
  if (op == Arithmetic::Div && right == 0) return PushError(ErrDiv0);
  const double result = Apply<op>(left, right);
  if (leftIsDate || rightIsDate) PushDateTime(result);
  else PushNumber(result);
}

template void ExecArithmetic<Arithmetic::Add>();
template void ExecArithmetic<Arithmetic::Sub>();
template void ExecArithmetic<Arithmetic::Mul>();
template void ExecArithmetic<Arithmetic::Div>();

void ExecNeg() {
  const bool isDate = TopIs(ValueType::DateTime);
  const double value = PopNumber();
  if (!CheckPendingError()) return;
  if (isDate) PushDateTime(-value);
  else PushNumber(-value);
}

void ExecPercent() {
  const double value = PopNumber();
  if (!CheckPendingError()) return;
  PushNumber(value * 0.01);
}

void ExecPow() {
  const double exponent = PopNumber();
  const double base = PopNumber();
  if (!CheckPendingError()) return;
  if (base == 0) {
    if (exponent == 0) return PushError(ErrNum);
    return PushNumber(0);
  }
  PushNumber(std::pow(base, exponent));
}

// A join longer than a text can be is !!Val, found before anything is copied. The left operand
// of a chain of joins is the previous join's result, which only the stack holds: it grows in
// place, so the chain is linear in the length of its result.
void ExecConcat() {
  const PoppedText right;
  PoppedText left;
  if (!CheckPendingError()) return;
  if (left.Length() + right.Length() > kMaxTextUnits) return PushError(ErrValue);
  left.Append(right.View());
  PushTextIndex(left.Take());
}

template <class T>
static bool Holds(Relation relation, T left, T right) {
  switch (relation) {
    case Relation::Eq: return left == right;
    case Relation::Lt: return left < right;
    case Relation::Gt: return left > right;
  }
  return false;
}

static void CompareNumbers(Relation relation) {
  const double right = PopNumber();
  const double left = PopNumber();
  if (relation == Relation::Eq && PendingError() == ErrValue) {
    SetPendingError(0);
    return PushLogical(0);
  }
  if (!CheckPendingError()) return;
  PushLogical(Holds(relation, left, right));
}

static void CompareTexts(Relation relation) {
  const std::int32_t right = PopText();
  const std::int32_t left = PopText();
  if (CheckPendingError()) {
    const int order = CompareIgnoringCase(Strings().Text(left), Strings().Text(right));
    PushLogical(Holds(relation, order, 0));
  }
  Strings().Release(left);
  Strings().Release(right);
}

static void CompareLogicals(Relation relation) {
  const std::int32_t right = PopLogical();
  const std::int32_t left = PopLogical();
  if (!CheckPendingError()) return;
  PushLogical(Holds(relation, left, right));
}

static void CompareWithErrorRight() {
  const std::int32_t code = StackTop().Int32();
  DropValues(2);
  SetPendingError(code);
  PushLogical(0);
}

// An Empty right operand compares the left one with the empty value of the left one's own type:
// zero, FALSE or the empty text, which all order like comparing a sign with 0.
static void CompareWithEmptyRight(Relation relation) {
  DropValues(1);
  ValueCell left = TakeValue();
  double sign = 0;
  switch (left.type) {
    case ValueType::Error:
      SetPendingError(left.Int32());
      return PushLogical(0);
    case ValueType::Logical: sign = left.Int32() != 0 ? 1 : 0; break;
    case ValueType::Text: sign = TextOf(left).empty() ? 0 : 1; break;
    case ValueType::Number:
    case ValueType::DateTime: sign = left.Double(); break;
    case ValueType::Integer: sign = left.Int32(); break;
    default: break;
  }
  ReleaseValue(left);
  PushLogical(Holds(relation, sign, 0.0));
}

// A range compares with nothing: either operand a range gives !!Val.
static bool EitherIsRange() {
  const auto& s = State();
  return s.depth - s.runBase >= 2 && (StackCell(0).type == ValueType::RangeRef ||
                                      StackCell(1).type == ValueType::RangeRef);
}

void ExecCompare(Relation relation) {
  if (State().depth <= State().runBase) return AbortRun();
  if (EitherIsRange()) {
    DropValues(2);
    return PushError(ErrValue);
  }
  switch (StackTop().type) {
    case ValueType::Text: return CompareTexts(relation);
    case ValueType::Logical: return CompareLogicals(relation);
    case ValueType::Error: return CompareWithErrorRight();
    case ValueType::Empty: return CompareWithEmptyRight(relation);
    default: return CompareNumbers(relation);
  }
}

void ExecNegatedCompare(Relation base) {
  ExecCompare(base);
  if (!State().ok || TopIs(ValueType::Error)) return;
  const std::int32_t truth = PopLogical();
  PushLogical(truth ? 0 : 1);
}

}  // namespace kavel::detail
