// Logical functions And, Or, Not, If, True and False, which read their arguments as truth
// values; and the information functions IsBlank, IsError, IsErr, IsNA, IsLogical, IsNumber,
// IsText, IsNonText, IsRef, NA, N and Type, which look at the kind of their argument cell
// without converting it, so an error argument never becomes their result.
#include <cstdint>

#include "engine/ranges.h"
#include "engine/stack_ops.h"
#include "functions/families.h"

namespace kavel {
namespace {

// And and Or: every argument is popped (no early stop), so the leftmost error argument or
// unreadable text is the one left pending. The result starts as `empty` and flips at the first
// argument whose truth differs from it. A range gives its logical values and numbers; its texts
// and empty cells are skipped, its first error is the result, and arguments that were all ranges
// without a truth value in them give !!Val.
template <bool empty>
void CombineTruths() {
  bool result = empty;
  bool anyTruth = false;
  const auto take = [&](bool truth) {
    anyTruth = true;
    if (truth != empty) result = !empty;
  };
  WalkArguments(
      RangeErrors::Result, [&] { take(PopLogical() != 0); },
      [&](const ValueCell& cell) {
        if (cell.type == ValueType::Logical) take(cell.Int32() != 0);
        else if (cell.IsNumeric()) take(cell.Double() != 0);
      });
  if (!CheckPendingError()) return;
  if (!anyTruth) return PushError(ErrValue);
  PushLogical(result ? 1 : 0);
}

void Not() {
  const bool truth = PopLogical() != 0;
  if (!CheckPendingError()) return;
  PushLogical(truth ? 0 : 1);
}

// Compiled formulas turn If into jumps; this serves a call whose arguments all lie on the
// stack. The branch values are taken unchanged; the one not chosen is released.
void If() {
  ValueCell falseValue = ArgCount() == 3 ? TakeValue() : LogicalCell(0);
  ValueCell trueValue = TakeValue();
  const bool condition = PopLogical() != 0;
  if (!CheckPendingError()) {
    ReleaseValue(trueValue);
    ReleaseValue(falseValue);
    return;
  }
  ValueCell& chosen = condition ? trueValue : falseValue;
  ReleaseValue(condition ? falseValue : trueValue);
  PushValue(chosen);
}

template <std::int32_t truth>
void PushTruth() {
  PushLogical(truth);
}

bool IsBlankCell(const ValueCell& c) { return c.type == ValueType::Empty; }
bool IsErrorCell(const ValueCell& c) { return c.type == ValueType::Error; }
bool IsErrCell(const ValueCell& c) { return c.type == ValueType::Error && c.Int32() != ErrNA; }
bool IsNACell(const ValueCell& c) { return c.type == ValueType::Error && c.Int32() == ErrNA; }
bool IsLogicalCell(const ValueCell& c) { return c.type == ValueType::Logical; }
bool IsNumberCell(const ValueCell& c) { return c.type == ValueType::Number; }  // not DateTime
bool IsTextCell(const ValueCell& c) { return c.type == ValueType::Text; }
bool IsNonTextCell(const ValueCell& c) { return c.type != ValueType::Text; }
bool IsRefCell(const ValueCell& c) { return c.type == ValueType::RangeRef; }  // a table's range

// The Is functions: test the top cell's kind, drop it, push the truth.
template <bool (*test)(const ValueCell&)>
void IsKind() {
  const bool truth = test(StackTop());
  DropValues(1);
  PushLogical(truth ? 1 : 0);
}

void NA() { PushError(ErrNA); }

// Logicals give 1 or 0, errors their code, numbers themselves; anything else (a text, an
// empty value, a date) is 0.
void N() {
  double result = 0;
  switch (StackTop().type) {
    case ValueType::Logical: result = PopLogical() != 0 ? 1 : 0; break;
    case ValueType::Error: result = PopErrorCode(); break;
    case ValueType::Number: result = PopNumber(); break;
    default: DropValues(1); break;
  }
  if (!CheckPendingError()) return;
  PushNumber(result);
}

// Number 1, text 2, logical 4, error 16. An empty value and a date count as numbers, as they
// do in spreadsheets.
void Type() {
  double code = 1;
  switch (StackTop().type) {
    case ValueType::Text: code = 2; break;
    case ValueType::Logical: code = 4; break;
    case ValueType::Error: code = 16; break;
    default: break;
  }
  DropValues(1);
  PushNumber(code);
}

constexpr EvaluatorBinding kLogicalEvaluators[] = {
    {u"And", &CombineTruths<true>},
    {u"Or", &CombineTruths<false>},
    {u"Not", &Not},
    {u"If", &If},
    {u"IsBlank", &IsKind<IsBlankCell>},
    {u"IsError", &IsKind<IsErrorCell>},
    {u"IsLogical", &IsKind<IsLogicalCell>},
    {u"IsNumber", &IsKind<IsNumberCell>},
    {u"IsText", &IsKind<IsTextCell>},
    {u"IsErr", &IsKind<IsErrCell>},
    {u"IsNA", &IsKind<IsNACell>},
    {u"IsNonText", &IsKind<IsNonTextCell>},
    {u"IsRef", &IsKind<IsRefCell>},
    {u"NA", &NA},
    {u"N", &N},
    {u"True", &PushTruth<1>},
    {u"False", &PushTruth<0>},
    {u"Type", &Type},
};

}  // namespace

std::span<const EvaluatorBinding> LogicalEvaluators() { return kLogicalEvaluators; }

}  // namespace kavel
