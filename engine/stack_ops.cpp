// The stack operations: pops that convert the top cell to the type they need, and pushes.
#include "engine/stack_ops.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/conversion.h"
#include "engine/interpreter_state.h"
#include "engine/pools.h"

namespace kavel {

using detail::State;

namespace {

// The stack is never read below the running block's base nor written past its end: either would
// mean malformed code, which stops the run.
// The popped cell is read in place: its slot is not written again before the next push.
const ValueCell& PopCell() {
  static constexpr ValueCell kNothing{};
  auto& s = State();
  if (s.depth <= s.runBase) {
    detail::AbortRun();
    return kNothing;
  }
  return s.stack[static_cast<std::size_t>(--s.depth)];
}

// Releases what a popped cell owns.
void Discard(const ValueCell& cell) {
  ValueCell owned = cell;
  ReleaseValue(owned);
}

void RecordPending(std::int32_t code) { State().pendingError = code; }

// Conversion of a Text operand to the wanted type; the text's reference is released. Kept out of
// line so the pops stay small on the common numeric path.
[[gnu::noinline]] ValueCell ConvertTextCell(const ValueCell& cell, ValueType wanted) {
  ValueCell converted = ConvertText(TextOf(cell));
  Strings().Release(cell.Int32());
  if (converted.type != wanted) {
    ReleaseValue(converted);
    RecordPending(ErrValue);
    return EmptyCell();
  }
  return converted;
}

// Values beyond the 32-bit range are outside the design; they are clamped so the cast is
// defined, and a value that is not a number counts as 0.
std::int32_t TruncateNearInteger(double x) {
  if (std::isnan(x)) return 0;
  const double whole = x >= 0 ? std::trunc(x + 0.00001) : std::trunc(x - 0.00001);
  return static_cast<std::int32_t>(std::clamp(whole, -2147483648.0, 2147483647.0));
}

std::int32_t AddDisplayText(const ValueCell& cell) { return Strings().Add(CellText(cell)); }

}  // namespace

namespace detail {

double PopNumberOfOtherType() {
  const ValueCell& cell = PopCell();
  switch (cell.type) {
    case ValueType::Empty: return 0;
    case ValueType::Logical: return cell.Int32() != 0 ? 1.0 : 0.0;
    case ValueType::Error: RecordPending(cell.Int32()); return 0;
    case ValueType::Text: return ConvertTextCell(cell, ValueType::Number).Double();
    case ValueType::Number:
    case ValueType::DateTime: return cell.Double();
    case ValueType::Integer: return cell.Int32();
    case ValueType::RangeRef: RecordPending(ErrValue); return 0;
    default: Discard(cell); return 0;
  }
}

ValueCell PopBelowRun() {
  AbortRun();
  return EmptyCell();
}

void PushPendingError() {
  auto& s = State();
  PushError(s.pendingError);
  s.pendingError = 0;
}

// A cell the full stack refuses is released, so no reference is lost.
void RefusePush(const ValueCell& cell) {
  ValueCell refused = cell;
  ReleaseValue(refused);
}

}  // namespace detail

std::uint8_t ArgCount() { return State().argCount; }
void CallEvaluator(void (*evaluate)(), std::uint8_t count) {
  State().argCount = count;
  evaluate();
}
std::int32_t PendingError() { return State().pendingError; }
void SetPendingError(std::int32_t code) { State().pendingError = code; }
int StackDepth() { return State().depth; }
const ValueCell& StackCell(int fromTop) {
  const int at = State().depth - 1 - fromTop;
  assert(fromTop >= 0 && at >= State().runBase);  // an evaluator reads only its own arguments
  return State().stack[static_cast<std::size_t>(at)];
}
const ValueCell& StackTop() { return StackCell(0); }

double PopDateTime() {
  const ValueCell& cell = PopCell();
  switch (cell.type) {
    case ValueType::Error: RecordPending(cell.Int32()); return 0;
    case ValueType::Text: return ConvertTextCell(cell, ValueType::DateTime).Double();
    case ValueType::Number:
    case ValueType::DateTime: return cell.Double();
    case ValueType::RangeRef: RecordPending(ErrValue); return 0;
    default: Discard(cell); return 0;
  }
}

std::int32_t PopLogical() {
  const ValueCell& cell = PopCell();
  switch (cell.type) {
    case ValueType::Empty: return 0;
    case ValueType::Logical: return cell.Int32();
    case ValueType::Error: RecordPending(cell.Int32()); return 0;
    case ValueType::Text: return ConvertTextCell(cell, ValueType::Logical).Int32();
    case ValueType::Number:
    case ValueType::DateTime: return cell.Double() != 0 ? 1 : 0;
    case ValueType::Integer: return cell.Int32() != 0 ? 1 : 0;
    default: Discard(cell); RecordPending(ErrValue); return 0;
  }
}

std::int32_t PopInteger() {
  const ValueCell& cell = PopCell();
  switch (cell.type) {
    case ValueType::Empty: return 0;
    case ValueType::Logical: return cell.Int32() != 0 ? 1 : 0;
    case ValueType::Error: RecordPending(cell.Int32()); return 0;
    case ValueType::Text:
      Strings().Release(cell.Int32());
      RecordPending(ErrValue);
      return 0;
    case ValueType::Number:
    case ValueType::DateTime: return TruncateNearInteger(cell.Double());
    case ValueType::Integer: return cell.Int32();
    case ValueType::RangeRef: RecordPending(ErrValue); return 0;
    default: Discard(cell); return 0;
  }
}

std::int32_t PopText() {
  const ValueCell& cell = PopCell();
  switch (cell.type) {
    case ValueType::Empty: return -1;
    case ValueType::Error: RecordPending(cell.Int32()); return -1;
    case ValueType::Text: return cell.Int32();
    case ValueType::RangeRef: RecordPending(ErrValue); return -1;
    default: {
      const std::int32_t index = AddDisplayText(cell);
      Discard(cell);
      return index;
    }
  }
}

std::int32_t PopErrorCode() {
  const ValueCell& cell = PopCell();
  if (cell.type == ValueType::Error) return cell.Int32();
  Discard(cell);
  return 0;
}

void DropValues(int n) {
  for (int i = 0; i < n; ++i) Discard(PopCell());
}

void PushLogical(std::int32_t value) {
  if (ValueCell* slot = detail::PushSlot()) slot->SetInt32(ValueType::Logical, value);
}
void PushError(std::int32_t code) {
  if (ValueCell* slot = detail::PushSlot()) slot->SetInt32(ValueType::Error, code);
}
void PushEmpty() {
  if (ValueCell* slot = detail::PushSlot()) slot->type = ValueType::Empty;
}
void PushText(std::u16string_view characters) {
  if (characters.size() > kMaxTextUnits) return PushError(ErrValue);
  PushTextIndex(Strings().Add(characters));
}

// A cell the full stack refuses is released, so no reference is lost.
void PushTextIndex(std::int32_t index) {
  if (ValueCell* slot = detail::PushSlot()) slot->SetInt32(ValueType::Text, index);
  else Strings().Release(index);
}

ValueCell ConvertText(std::u16string_view text) {
  return ParseLiteral(text, ParseMode::Conversion).cell;
}

}  // namespace kavel
