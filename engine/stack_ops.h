// The stack operations every operator and evaluator works through, on the interpreter's value
// stack (InterpreterState::stack) of the running block.
//
// A pop converts the top cell to the type it needs, by its table below. Where the table says
// "error C, v", the pop records code C in PendingError and returns v; the operation then calls
// CheckPendingError, which pushes the pending error as its result. A text reads as ParseLiteral
// reads it in conversion mode (ConvertText). A range (RangeRef) is no value: every pop records
// !!Value for it; functions that take ranges read them through RangeArgument (engine/ranges.h). What a popped cell owns is released unless the
// table says it passes to the caller. Popping below the running block's cells ends the run.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/interpreter_state.h"
#include "engine/pools.h"
#include "engine/value_cell.h"

namespace kavel {

namespace detail {
// The paths the inline operations below leave to out-of-line code.
double PopNumberOfOtherType();
ValueCell PopBelowRun();  // ends the run; an Empty cell
void PushPendingError();
void RefusePush(const ValueCell& cell);

inline ValueCell* PushSlot() {
  auto& s = State();
  if (s.depth >= kValueStackCells) {
    AbortRun();
    return nullptr;
  }
  return &s.stack[static_cast<std::size_t>(s.depth++)];
}
}  // namespace detail

// The state an evaluator sees while OpCall runs it.
std::uint8_t ArgCount();
std::int32_t PendingError();
void SetPendingError(std::int32_t code);
int StackDepth();  // cells on the value stack
const ValueCell& StackTop();  // the top cell; the stack must not be empty
const ValueCell& StackCell(int fromTop);  // 0 is the top

//   Empty     0
//   Logical   1 or 0
//   Number, DateTime, Integer   the value
//   Text      the number it reads as; otherwise error !!Value, 0
//   Error     error (its own code), 0
//   other     0
// Number and Integer operands (the literals of small whole numbers), nearly all of them, are
// taken inline.
inline double PopNumber() {
  auto& s = detail::State();
  if (s.depth > s.runBase) {
    const ValueCell& top = s.stack[static_cast<std::size_t>(s.depth - 1)];
    if (top.type == ValueType::Number) {
      --s.depth;
      return top.Double();
    }
    if (top.type == ValueType::Integer) {
      --s.depth;
      return top.Int32();
    }
  }
  return detail::PopNumberOfOtherType();
}

//   Number, DateTime   the value
//   Text      the date/time it reads as; otherwise error !!Value, 0
//   Error     error (its own code), 0
//   other (Empty, Logical, Integer included)   0
double PopDateTime();

//   Empty     0
//   Logical   the value
//   Number, DateTime, Integer   1 when not zero, else 0
//   Text      the logical it reads as; otherwise error !!Value, 0
//   Error     error (its own code), 0
//   other     error !!Value, 0
std::int32_t PopLogical();

//   Empty     0
//   Logical   1 or 0
//   Number, DateTime   the integer within 0.00001 of the value, else the value truncated toward
//             zero; clamped to 32 bits, a NaN 0
//   Integer   the value
//   Text      error !!Value, 0 (not converted)
//   Error     error (its own code), 0
//   other     0
std::int32_t PopInteger();

// A StringPool index whose reference passes to the caller.
//   Empty     -1, the empty text
//   Text      its own index
//   Error     error (its own code), -1
//   other     a new text: the cell's display text (CellText)
std::int32_t PopText();

//   Error     its code
//   other     0
std::int32_t PopErrorCode();

// Pops n cells and releases them.
void DropValues(int n);
// Pops the top cell as it is; what it owns passes to the caller, and its slot is left Empty.
inline ValueCell TakeValue() {
  auto& s = detail::State();
  if (s.depth <= s.runBase) return detail::PopBelowRun();
  ValueCell& top = s.stack[static_cast<std::size_t>(--s.depth)];
  const ValueCell cell = top;
  top.type = ValueType::Empty;
  return cell;
}
// True when no error is pending; else pushes the pending error, clears it and returns false.
inline bool CheckPendingError() {
  if (detail::State().pendingError == 0) return true;
  detail::PushPendingError();
  return false;
}

// A push onto a full stack ends the run; what the refused cell owns is released.
inline void PushNumber(double value) {
  if (ValueCell* slot = detail::PushSlot()) slot->SetDouble(ValueType::Number, value);
}
inline void PushDateTime(double value) {
  if (ValueCell* slot = detail::PushSlot()) slot->SetDouble(ValueType::DateTime, value);
}
void PushLogical(std::int32_t value);
void PushError(std::int32_t code);
void PushEmpty();
// A text longer than kMaxTextUnits is pushed as !!Val: no value holds more than a file can.
void PushText(std::u16string_view characters);
void PushTextIndex(std::int32_t index);  // the index's reference passes to the stack
// Pushes the cell as is; ownership passes to the stack.
inline void PushValue(const ValueCell& cell) {
  if (ValueCell* slot = detail::PushSlot()) CopyCellBytes(cell, *slot);
  else detail::RefusePush(cell);
}

// Runs an evaluator over the top `count` cells as OpCall would: a function handing its arguments
// on to another (Subtotal).
void CallEvaluator(void (*evaluate)(), std::uint8_t count);

// A text taken off the stack with PopText; its pool reference is released once the operation
// has pushed its result, given up on an error argument or run out of memory.
class PoppedText {
 public:
  PoppedText() : index_(PopText()) {}
  PoppedText(PoppedText&& other) noexcept : index_(std::exchange(other.index_, -1)) {}
  PoppedText(const PoppedText&) = delete;
  PoppedText& operator=(const PoppedText&) = delete;
  PoppedText& operator=(PoppedText&&) = delete;
  ~PoppedText() { Strings().Release(index_); }

  std::u16string_view View() const { return Strings().Text(index_); }
  std::size_t Length() const { return View().size(); }
  // Makes this the text followed by tail (StringPool::Append): a text popped as the only
  // reference to a fresh result, as a join's left operand mostly is, grows where it is.
  void Append(std::u16string_view tail) { index_ = Strings().Append(index_, tail); }
  // The text's reference passes to the caller.
  std::int32_t Take() { return std::exchange(index_, -1); }

 private:
  std::int32_t index_;
};

// Where a text operand becomes a number, logical or date/time: ParseLiteral in conversion mode.
ValueCell ConvertText(std::u16string_view text);

}  // namespace kavel
