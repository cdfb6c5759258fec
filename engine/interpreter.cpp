// The run loop and the instructions. One switch, Machine::Step, maps every opcode to what it
// does: a few lines inline for the instructions of nearly every formula, else a small function
// called directly (in WebAssembly a call through a table costs several direct ones). Each takes
// its operand at pc, stepping past it by the opcode table's length.
#include "engine/interpreter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/error_slot.h"
#include "engine/evaluator.h"
#include "engine/interpreter_state.h"
#include "engine/operators.h"
#include "engine/locale.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "engine/stack_ops.h"

namespace kavel {

using detail::AbortRun;
using detail::Arithmetic;
using detail::ExecArithmetic;
using detail::Relation;
using detail::State;
using detail::TopIs;

VariableList& CurrentVariables() {
  static VariableList list;
  return list;
}

namespace {

std::span<const Evaluator> installedEvaluators;

}  // namespace

void InstallEvaluators(std::span<const Evaluator> evaluators) { installedEvaluators = evaluators; }

namespace {

// --- operands and jumps ------------------------------------------------------------------------

// The operand of the running instruction op, at pc; steps pc past it by the opcode table's
// length (a constant here, so operand-free instructions cost the loop nothing).
template <Opcode op>
const std::uint8_t* TakeOperand(const std::uint8_t*& pc) {
  const std::uint8_t* operand = pc;
  pc += OperandLength(op);
  return operand;
}

// For the instructions kept in functions of their own, which run on the interpreter state as
// the stack operations and evaluators they call do (the run loop writes pc there first).
template <Opcode op>
const std::uint8_t* TakeOperand() {
  return TakeOperand<op>(State().pc);
}

const std::uint8_t* OpcodeOf(const std::uint8_t* operand) { return operand - 1; }

void JumpTo(const std::uint8_t* target) {
  auto& s = State();
  if (target < s.blockBegin || target >= s.blockEnd) return AbortRun();
  s.pc = target;
}

// --- literals ----------------------------------------------------------------------------------

template <Opcode op, ValueType type>
void PushTypedOperand() {
  ValueCell cell;
  cell.type = type;
  std::copy_n(TakeOperand<op>(), std::min(OperandLength(op), 8), cell.payload);
  PushValue(cell);
}

// OpCell and the sheet references hold a whole value cell.
template <Opcode op>
ValueCell CellOperand() {
  static_assert(OperandLength(op) == sizeof(ValueCell));
  ValueCell cell;
  std::copy_n(TakeOperand<op>(), sizeof cell, reinterpret_cast<std::uint8_t*>(&cell));
  return cell;
}

void ExecCell() {
  ValueCell copy;
  CopyValue(CellOperand<OpCell>(), copy);
  PushValue(copy);
}

template <Opcode op, ValueType type>
void ExecSheetReference() {
  ValueCell cell = CellOperand<op>();
  cell.type = type;
  PushValue(cell);
}

template <Opcode op, class Operand>
void ExecInteger() {
  static_assert(OperandLength(op) == sizeof(Operand));
  ValueCell cell;
  cell.SetInt32(ValueType::Integer, ReadOperand<Operand>(TakeOperand<op>()));
  PushValue(cell);
}

void ExecText() { PushTextIndex(Strings().AddRef(ReadS32(TakeOperand<OpText>()))); }

void ExecError() { PushError(ReadU16(TakeOperand<OpError>()) & 0xFF); }

void ExecLogical() { PushLogical(*TakeOperand<OpLogical>()); }

template <Opcode op>
void ExecBadReference() {
  TakeOperand<op>();
  PushError(ErrRef);
}

// --- control -----------------------------------------------------------------------------------

// A compiled If's then-branch ends with the jump past the whole If, just before the else code.
void ContinueAfterIf(const std::uint8_t* elseStart) {
  const std::uint8_t* jump = elseStart - InstructionLength(OpJump);
  if (jump < State().blockBegin || *jump != OpJump) return AbortRun();
  JumpTo(jump + kJumpBase + ReadS16(jump + 1));
}

void ExecJump() {
  const std::uint8_t* operand = TakeOperand<OpJump>();
  JumpTo(OpcodeOf(operand) + kJumpBase + ReadS16(operand));
}

// An Error condition is the If's result: it stays on the stack and both branches are skipped.
// So is a range, which is no truth value: as !!Val.
void ExecJumpIfFalse() {
  const std::uint8_t* operand = TakeOperand<OpJumpIfFalse>();
  const std::uint8_t* elseStart = OpcodeOf(operand) + kJumpIfFalseBase + ReadS16(operand);
  if (TopIs(ValueType::RangeRef)) {
    DropValues(1);
    PushError(ErrValue);
  }
  if (TopIs(ValueType::Error)) {
    SetPendingError(0);
    return ContinueAfterIf(elseStart);
  }
  const std::int32_t truth = PopLogical();
  SetPendingError(0);
  if (!truth) JumpTo(elseStart);
}

// A program that runs formulas without having installed the evaluators is broken: stop it
// rather than let every call fail quietly.
[[gnu::cold, gnu::noinline]] void CallPastEvaluators() {
  if (!installedEvaluators.empty()) return AbortRun();
  std::fputs("kavel: a formula called a function before the evaluators were installed\n", stderr);
  std::abort();
}

void ExecCall() {
  const CallOperand call = ReadCall(TakeOperand<OpCall>());
  State().argCount = call.count;
  if (call.ifTail) return PushLogical(0);
  if (call.function >= installedEvaluators.size()) return CallPastEvaluators();
  const Evaluator evaluate = installedEvaluators[call.function];
  if (evaluate) return evaluate();
  // A catalogued function without an evaluation consumes its arguments and yields !!NA.
  DropValues(call.count);
  PushError(ErrNA);
}

// An instruction that could not get the memory it needs ends its run with !!Val as the result,
// and the commit that ran it reports "Out of memory". The run's cells are released: holding
// them would keep the memory from the formulas still to run.
[[gnu::cold, gnu::noinline]] void FailForMemory() {
  auto& s = State();
  SetError(Message::OutOfMemory);
  DropValues(s.depth - s.runBase);
  s.ok = true;
  PushError(ErrValue);
}

// False when the instruction ran out of memory and ended its run. Built without exceptions
// (WebAssembly), running out of memory ends the program instead.
template <class Instruction>
bool RunGuarded(Instruction instruction) {
#if defined(__cpp_exceptions)
  try {
    instruction();
  } catch (const std::bad_alloc&) {
    FailForMemory();
    return false;
  }
#else
  instruction();
#endif
  return true;
}

// --- the run loop ------------------------------------------------------------------------------

// Runs the current block until it ends, fails or waits for a formula it loads. pc and depth live
// here meanwhile: an instruction kept in a function of its own (and any evaluator or stack
// operation it calls) works on the interpreter state, so they are written there before it and
// read back after, while the inline instructions of nearly every formula keep them in registers.
class Machine {
 public:
  Machine()
      : s_(State()),
        stack_(s_.stack.data()),
        pc_(s_.pc),
        depth_(s_.depth),
        base_(s_.runBase),
        limit_(std::min(s_.runBase + kRunCellLimit, kValueStackCells - 1)) {}

  [[gnu::always_inline]] void Run() {
    while (Step()) {}
    s_.pc = pc_;
    s_.depth = depth_;
  }

 private:
  // The one mapping of opcodes to what they do. False when the run stops.
  [[gnu::always_inline]] bool Step() {
    // Code that reaches the loop was compiled or verified: every instruction lies inside its
    // block, and the stack operations never leave the run's own cells.
    assert(pc_ >= s_.blockBegin && pc_ < s_.blockEnd &&
           pc_ + InstructionLength(*pc_) <= s_.blockEnd);
    assert(base_ <= depth_ && depth_ <= kValueStackCells);
    if (depth_ > limit_) return Fail();
    switch (static_cast<Opcode>(*pc_++)) {
      case OpEnd: return false;
      case OpNumber: return PushDouble<OpNumber, ValueType::Number>();
      case OpCall: return RunOnState(&ExecCall);
      case OpCell: return RunOnState(&ExecCell);
      case OpInt16: return RunOnState(&ExecInteger<OpInt16, std::uint16_t>);
      case OpAdd: return RunArithmetic<Arithmetic::Add>();
      case OpSub: return RunArithmetic<Arithmetic::Sub>();
      case OpMul: return RunArithmetic<Arithmetic::Mul>();
      case OpDiv: return RunArithmetic<Arithmetic::Div>();
      case OpPlus: return true;
      case OpNeg: return RunOnState(&detail::ExecNeg);
      case OpText: return RunOnState(&ExecText);
      case OpCellRef: return RunOnState(&PushTypedOperand<OpCellRef, ValueType::CellRef>);
      case OpInt32: return RunOnState(&ExecInteger<OpInt32, std::int32_t>);
      case OpRangeRef: return RunOnState(&PushTypedOperand<OpRangeRef, ValueType::RangeRef>);
      case OpSheetCellRef:
        return RunOnState(&ExecSheetReference<OpSheetCellRef, ValueType::SheetCellRef>);
      case OpSheetRangeRef:
        return RunOnState(&ExecSheetReference<OpSheetRangeRef, ValueType::SheetRangeRef>);
      case OpEq: return RunOnState([] { detail::ExecCompare(Relation::Eq); });
      case OpLt: return RunOnState([] { detail::ExecCompare(Relation::Lt); });
      case OpGt: return RunOnState([] { detail::ExecCompare(Relation::Gt); });
      case OpLe: return RunOnState([] { detail::ExecNegatedCompare(Relation::Gt); });
      case OpGe: return RunOnState([] { detail::ExecNegatedCompare(Relation::Lt); });
      case OpNe: return RunOnState([] { detail::ExecNegatedCompare(Relation::Eq); });
      case OpConcat: return RunOnState(&detail::ExecConcat);
      case OpPow: return RunOnState(&detail::ExecPow);
      case OpPercent: return RunOnState(&detail::ExecPercent);
      case OpParen: return true;
      case OpError: return RunOnState(&ExecError);
      case OpLogical: return RunOnState(&ExecLogical);
      case OpBadSheetCellRef: return RunOnState(&ExecBadReference<OpBadSheetCellRef>);
      case OpBadSheetRangeRef: return RunOnState(&ExecBadReference<OpBadSheetRangeRef>);
      case OpBadCellRef: return RunOnState(&ExecBadReference<OpBadCellRef>);
      case OpBadRangeRef: return RunOnState(&ExecBadReference<OpBadRangeRef>);
      case OpDateTime: return PushDouble<OpDateTime, ValueType::DateTime>();
      case OpJump: return RunOnState(&ExecJump);
      case OpJumpIfFalse: return RunOnState(&ExecJumpIfFalse);
      case OpDrop: return RunOnState([] { DropValues(1); });
      case OpVariable: return LoadVariable();
      case OpEmpty: return RunOnState(&PushEmpty);
      case OpReserved36:
      case OpReserved38:
      case OpReserved39:
      case OpReserved40:
      case OpReserved41:
      case OpReserved42: return Fail();
    }
    return Fail();  // 45..255 are no instruction
  }

  bool Fail() {
    s_.ok = false;
    return false;
  }

  // False when the instruction ended the run.
  template <class Instruction>
  [[gnu::always_inline]] bool RunOnState(Instruction instruction) {
    s_.pc = pc_;
    s_.depth = depth_;
    const bool ran = RunGuarded(instruction);
    pc_ = s_.pc;
    depth_ = s_.depth;
    return ran && s_.ok;
  }

  // The loop checked the cell limit before the instruction, so one more cell always fits.
  ValueCell& PushSlot() {
    assert(depth_ < kValueStackCells);
    return stack_[depth_++];
  }

  template <Opcode op, ValueType type>
  [[gnu::always_inline]] bool PushDouble() {
    PushSlot().SetDouble(type, ReadDouble(TakeOperand<op>(pc_)));
    return true;
  }

  // Two Numbers with no error pending, nearly every operand pair, are settled in place; any
  // other pair goes to ExecArithmetic.
  template <Arithmetic op>
  [[gnu::always_inline]] bool RunArithmetic() {
    if (depth_ - base_ < 2 || s_.pendingError != 0) return RunOnState(&ExecArithmetic<op>);
    ValueCell& left = stack_[depth_ - 2];
    const ValueCell& right = stack_[depth_ - 1];
    if (left.type != ValueType::Number || right.type != ValueType::Number ||
        (op == Arithmetic::Div && right.Double() == 0)) {
      return RunOnState(&ExecArithmetic<op>);
    }
    left.SetDouble(ValueType::Number, detail::Apply<op>(left.Double(), right.Double()));
    --depth_;
    return true;
  }

  // A formula not run yet in this recalculation runs first: the block waits, pointing at its
  // OpVariable again, which then loads the fresh result.
  [[gnu::always_inline]] bool LoadVariable() {
    const std::uint16_t index = ReadU16(TakeOperand<OpVariable>(pc_));
    static VariableList& variables = CurrentVariables();
    if (index >= variables.entries.size()) return Fail();
    const Variable& variable = variables.entries[index];
    if (variable.orphaned) [[unlikely]]
      return LoadOrphan(index, variables);
    const ValueCell& value = variable.value;
    const ValueCell* shown = &value;
    if (value.type == ValueType::Formula) {
      FormulaRecord& record = *value.Record();
      if (record.state == EvalState::NotEvaluated) {
        pc_ -= InstructionLength(OpVariable);
        s_.waitingFor = &record;
        return false;
      }
      if (record.state == EvalState::Evaluating) variables.circularReference = true;
      shown = &record.result;
    }
    CopyValue(*shown, PushSlot());
    return true;
  }

  // The field of the variable was deleted: what the formula reads is gone, which it shows as
  // !!Ref, and the recalculation says which variable it was.
  bool LoadOrphan(std::uint16_t index, VariableList& variables) {
    if (variables.orphanRead < 0) variables.orphanRead = index;
    PushSlot() = ErrorCell(ErrRef);
    return true;
  }

  detail::InterpreterState& s_;
  ValueCell* const stack_;
  const std::uint8_t* pc_;
  int depth_;
  const int base_;
  const int limit_;  // the most cells the stack may hold before an instruction
};

[[gnu::always_inline]] inline void Execute() { Machine().Run(); }

// The block of a record without code fails at once.
constexpr std::uint8_t kNoCode[] = {OpEnd};

[[gnu::always_inline]] inline void StartRun(FormulaRecord& record) {
  auto& s = State();
  record.state = EvalState::Evaluating;
  s.runBase = s.depth;
  s.pendingError = 0;
  if (record.code == -1) {
    s.ok = false;
    s.pc = s.blockBegin = kNoCode;
    s.blockEnd = std::end(kNoCode);
    return;
  }
  static const CodePool& codes = Codes();
  const auto code = codes.Code(record.code);
  s.pc = s.blockBegin = code.data();
  s.blockEnd = code.data() + code.size();
}

// The run's one cell passes to the record. It moves field by field, as it was pushed: a
// copy of the whole cell read its parts back before they were written and stalled the run.
void StoreResult(FormulaRecord& record) {
  auto& s = State();
  ValueCell& top = s.stack[static_cast<std::size_t>(--s.depth)];
  ReleaseValue(record.result);
  CopyCellBytes(top, record.result);
  top.type = ValueType::Empty;
  if (record.result.type == ValueType::Number && !std::isfinite(record.result.Double()))
    record.result.SetInt32(ValueType::Error, ErrNum);
  // A range is an argument, never a value to show.
  if (record.result.type == ValueType::RangeRef) record.result.SetInt32(ValueType::Error, ErrValue);
}

void DiscardRun() {
  DropValues(State().depth - State().runBase);
  State().ok = true;
}

[[gnu::always_inline]] inline void FinishRun(FormulaRecord& record) {
  auto& s = State();
  if (s.ok && s.depth - s.runBase == 1) StoreResult(record);
  else DiscardRun();
  s.pendingError = 0;
  record.state = EvalState::Evaluated;
}

// A run waiting for a formula it loads. Its cells are set aside meanwhile, so that every run,
// however many wait beneath it, has the stack to itself.
struct SuspendedRun {
  FormulaRecord* record;
  const std::uint8_t* pc;
  const std::uint8_t* blockBegin;
  const std::uint8_t* blockEnd;
  int runBase;
  int cellsSetAside;
};

class SuspendedRuns {
 public:
  bool Empty() const { return runs_.empty(); }

  // False when there is no memory to set the run aside; nothing is changed then.
  bool Suspend(FormulaRecord& record) {
    auto& s = State();
    const int cells = s.depth - s.runBase;
    assert(cells >= 0 && *s.pc == OpVariable);  // resumes by loading the fresh result
    const auto* first = s.stack.data() + s.runBase;
#if defined(__cpp_exceptions)
    const std::size_t setAsideBefore = setAside_.size();
    try {
      setAside_.insert(setAside_.end(), first, first + cells);
      runs_.push_back({&record, s.pc, s.blockBegin, s.blockEnd, s.runBase, cells});
    } catch (const std::bad_alloc&) {
      setAside_.resize(setAsideBefore);
      return false;
    }
#else
    setAside_.insert(setAside_.end(), first, first + cells);
    runs_.push_back({&record, s.pc, s.blockBegin, s.blockEnd, s.runBase, cells});
#endif
    s.depth = s.runBase;
    return true;
  }

  FormulaRecord& Resume() {
    auto& s = State();
    const SuspendedRun run = runs_.back();
    runs_.pop_back();
    // The run that ended left nothing above the base it took over from the one resuming.
    assert(s.depth == run.runBase && run.runBase + run.cellsSetAside <= kValueStackCells);
    const auto cells = setAside_.end() - run.cellsSetAside;
    std::copy(cells, setAside_.end(), s.stack.data() + s.depth);
    setAside_.erase(cells, setAside_.end());
    s.depth += run.cellsSetAside;
    s.pc = run.pc;
    s.blockBegin = run.blockBegin;
    s.blockEnd = run.blockEnd;
    s.runBase = run.runBase;
    return *run.record;
  }

 private:
  std::vector<SuspendedRun> runs_;
  std::vector<ValueCell> setAside_;
};

// Runs the formula the running block waits for, then any those wait for, each time resuming
// the run that waited once its formula has run; stops when only the first run is left, ended.
// Kept out of line, so the usual run without nesting stays one small function.
[[gnu::noinline]] void RunWaitingFormulas(FormulaRecord& first) {
  auto& s = State();
  SuspendedRuns suspended;
  FormulaRecord* running = &first;
  while (s.waitingFor != nullptr || !suspended.Empty()) {
    if (s.waitingFor != nullptr) {
      if (!suspended.Suspend(*running)) {
        s.waitingFor = nullptr;
        FailForMemory();
        continue;  // the run that could not wait has ended
      }
      running = std::exchange(s.waitingFor, nullptr);
      StartRun(*running);
    } else {
      FinishRun(*running);
      running = &suspended.Resume();
    }
    Execute();
  }
}

}  // namespace

// Nested runs take turns in one loop rather than in C++ recursion, so a chain of formulas of
// any length gets the values nesting on first use gives, and a cycle of any length is found.
void RunFormula(FormulaRecord& record) {
  auto& s = State();
  const auto saved = std::tuple(s.pc, s.blockBegin, s.blockEnd, s.runBase);
  StartRun(record);
  Execute();
  if (s.waitingFor != nullptr) RunWaitingFormulas(record);
  assert(s.waitingFor == nullptr);
  FinishRun(record);
  std::tie(s.pc, s.blockBegin, s.blockEnd, s.runBase) = saved;
}

void EnsureEvaluated(Variable& variable) {
  if (variable.value.type != ValueType::Formula) return;
  FormulaRecord& record = *variable.value.Record();
  if (record.state == EvalState::NotEvaluated) RunFormula(record);
}

void ResetInterpreter() {
  auto& s = State();
  s.ok = true;
  s.pendingError = 0;
  s.depth = 0;
  s.runBase = 0;
  s.waitingFor = nullptr;
  s.pc = nullptr;
}

}  // namespace kavel
