// The run loop and the instructions. Each instruction is a small function reached through a
// 256-entry table indexed by the opcode byte; it takes its operand at pc, stepping past it by the
// opcode table's length.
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
const std::uint8_t* TakeOperand() {
  const std::uint8_t* operand = State().pc;
  State().pc += OperandLength(op);
  return operand;
}

const std::uint8_t* OpcodeOf(const std::uint8_t* operand) { return operand - 1; }

void JumpTo(const std::uint8_t* target) {
  auto& s = State();
  if (target < s.blockBegin || target >= s.blockEnd) return AbortRun();
  s.pc = target;
}

// --- literals ----------------------------------------------------------------------------------

void ExecNumber() { PushNumber(ReadDouble(TakeOperand<OpNumber>())); }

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

void ExecEnd() { State().running = false; }

void ExecJump() {
  const std::uint8_t* operand = TakeOperand<OpJump>();
  JumpTo(OpcodeOf(operand) + kJumpBase + ReadS16(operand));
}

// An Error condition is the If's result: it stays on the stack and both branches are skipped.
void ExecJumpIfFalse() {
  const std::uint8_t* operand = TakeOperand<OpJumpIfFalse>();
  const std::uint8_t* elseStart = OpcodeOf(operand) + kJumpIfFalseBase + ReadS16(operand);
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

// The running block waits while the record's formula runs first: it is suspended pointing at
// its OpVariable again, which then loads the fresh result.
void WaitFor(FormulaRecord& record) {
  auto& s = State();
  s.pc -= InstructionLength(OpVariable);
  s.waitingFor = &record;
  s.running = false;
}

void ExecVariable() {
  const std::uint16_t index = ReadU16(TakeOperand<OpVariable>());
  static VariableList& variables = CurrentVariables();
  if (index >= variables.entries.size()) return AbortRun();
  const ValueCell& value = variables.entries[index].value;
  const ValueCell* shown = &value;
  if (value.type == ValueType::Formula) {
    FormulaRecord& record = *value.Record();
    if (record.state == EvalState::NotEvaluated) return WaitFor(record);
    if (record.state == EvalState::Evaluating) variables.circularReference = true;
    shown = &record.result;
  }
  ValueCell copy;
  CopyValue(*shown, copy);
  PushValue(copy);
}

// --- dispatch ----------------------------------------------------------------------------------

using Instruction = void (*)();

constexpr std::array<Instruction, 256> MakeDispatchTable() {
  std::array<Instruction, 256> table{};
  table.fill(&AbortRun);  // invalid and reserved opcodes end the run
  table[OpEnd] = &ExecEnd;
  table[OpNumber] = &ExecNumber;
  table[OpCall] = &ExecCall;
  table[OpCell] = &ExecCell;
  table[OpInt16] = &ExecInteger<OpInt16, std::uint16_t>;
  table[OpAdd] = &detail::ExecArithmetic<Arithmetic::Add>;
  table[OpSub] = &detail::ExecArithmetic<Arithmetic::Sub>;
  table[OpMul] = &detail::ExecArithmetic<Arithmetic::Mul>;
  table[OpDiv] = &detail::ExecArithmetic<Arithmetic::Div>;
  table[OpPlus] = [] {};
  table[OpNeg] = &detail::ExecNeg;
  table[OpText] = &ExecText;
  table[OpCellRef] = &PushTypedOperand<OpCellRef, ValueType::CellRef>;
  table[OpInt32] = &ExecInteger<OpInt32, std::int32_t>;
  table[OpRangeRef] = &PushTypedOperand<OpRangeRef, ValueType::RangeRef>;
  table[OpSheetCellRef] = &ExecSheetReference<OpSheetCellRef, ValueType::SheetCellRef>;
  table[OpSheetRangeRef] = &ExecSheetReference<OpSheetRangeRef, ValueType::SheetRangeRef>;
  table[OpEq] = [] { detail::ExecCompare(Relation::Eq); };
  table[OpLt] = [] { detail::ExecCompare(Relation::Lt); };
  table[OpGt] = [] { detail::ExecCompare(Relation::Gt); };
  table[OpLe] = [] { detail::ExecNegatedCompare(Relation::Gt); };
  table[OpGe] = [] { detail::ExecNegatedCompare(Relation::Lt); };
  table[OpNe] = [] { detail::ExecNegatedCompare(Relation::Eq); };
  table[OpConcat] = &detail::ExecConcat;
  table[OpPow] = &detail::ExecPow;
  table[OpPercent] = &detail::ExecPercent;
  table[OpParen] = [] {};
  table[OpError] = [] { PushError(ReadU16(TakeOperand<OpError>()) & 0xFF); };
  table[OpLogical] = [] { PushLogical(*TakeOperand<OpLogical>()); };
  table[OpBadSheetCellRef] = &ExecBadReference<OpBadSheetCellRef>;
  table[OpBadSheetRangeRef] = &ExecBadReference<OpBadSheetRangeRef>;
  table[OpBadCellRef] = &ExecBadReference<OpBadCellRef>;
  table[OpBadRangeRef] = &ExecBadReference<OpBadRangeRef>;
  table[OpDateTime] = [] { PushDateTime(ReadDouble(TakeOperand<OpDateTime>())); };
  table[OpJump] = &ExecJump;
  table[OpJumpIfFalse] = &ExecJumpIfFalse;
  table[OpDrop] = [] { DropValues(1); };
  table[OpVariable] = &ExecVariable;
  table[OpEmpty] = &PushEmpty;
  return table;
}

constexpr std::array<Instruction, 256> kDispatch = MakeDispatchTable();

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

// The instructions of nearly every formula are called directly: in WebAssembly a call through
// the table costs several times a direct one.
[[gnu::always_inline]] inline void Dispatch(std::uint8_t opcode) {
  switch (opcode) {
    case OpEnd: return ExecEnd();
    case OpVariable: return ExecVariable();
    case OpNumber: return ExecNumber();
    case OpInt16: return ExecInteger<OpInt16, std::uint16_t>();
    case OpCall: return ExecCall();
    case OpAdd: return detail::ExecArithmetic<Arithmetic::Add>();
    case OpSub: return detail::ExecArithmetic<Arithmetic::Sub>();
    case OpMul: return detail::ExecArithmetic<Arithmetic::Mul>();
    case OpDiv: return detail::ExecArithmetic<Arithmetic::Div>();
    default: return kDispatch[opcode]();
  }
}

// False when the instruction ran out of memory and ended its run. Built without exceptions
// (WebAssembly), running out of memory ends the program instead.
[[gnu::always_inline]] inline bool RunInstruction() {
  auto& s = State();
#if defined(__cpp_exceptions)
  try {
    Dispatch(*s.pc++);
  } catch (const std::bad_alloc&) {
    FailForMemory();
    return false;
  }
#else
  Dispatch(*s.pc++);
#endif
  return true;
}

// Runs until the block ends, fails or waits for a formula it loads.
[[gnu::always_inline]] inline void Execute() {
  auto& s = State();
  while (s.running) {
    // Code that reaches the loop was compiled or verified: every instruction lies inside its
    // block, and the stack operations never leave the run's own cells.
    assert(s.pc >= s.blockBegin && s.pc < s.blockEnd &&
           s.pc + InstructionLength(*s.pc) <= s.blockEnd);
    assert(s.runBase <= s.depth && s.depth <= kValueStackCells);
    if (s.depth - s.runBase > kRunCellLimit || s.depth >= kValueStackCells) {
      s.ok = false;
      break;
    }
    if (!RunInstruction()) break;
  }
  s.running = true;
}

// The block of a record without code fails at once.
constexpr std::uint8_t kNoCode[] = {OpEnd};

[[gnu::always_inline]] inline void StartRun(FormulaRecord& record) {
  auto& s = State();
  record.state = EvalState::Evaluating;
  s.runBase = s.depth;
  s.pendingError = 0;
  std::copy_n(record.position, sizeof record.position, s.position);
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
  s.running = true;
  s.pendingError = 0;
  s.depth = 0;
  s.runBase = 0;
  s.waitingFor = nullptr;
  s.pc = nullptr;
}

}  // namespace kavel
