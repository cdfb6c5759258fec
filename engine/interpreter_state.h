// The interpreter's engine-wide state, shared by the run loop and the stack operations only
// (whose common paths are inline in stack_ops.h).
#pragma once

#include <array>
#include <cstdint>

#include "engine/value_cell.h"

namespace kavel {
inline constexpr int kValueStackCells = 396;
}  // namespace kavel

namespace kavel::detail {

// While a block runs, its loop holds pc and depth in locals and writes them here before an
// instruction, evaluator or stack operation that works on this state runs (see Machine in
// interpreter.cpp); everything else is read and written here.
struct InterpreterState {
  const std::uint8_t* pc = nullptr;  // the next opcode of the running block
  const std::uint8_t* blockBegin = nullptr;
  const std::uint8_t* blockEnd = nullptr;
  std::array<ValueCell, kValueStackCells> stack{};
  int depth = 0;    // cells on the stack; the top is stack[depth - 1]
  int runBase = 0;  // depth when the innermost run started
  FormulaRecord* waitingFor = nullptr;  // a formula the running block loads before it has run
  bool ok = true;  // false once the running block has failed; it then stops
  std::int32_t pendingError = 0;
  std::uint8_t argCount = 0;
};

// Constant-initialised, so it exists before any code runs and needs no guard on each use.
inline constinit InterpreterState theInterpreterState{};
inline InterpreterState& State() { return theInterpreterState; }

// Ends the running block without a result: the run keeps its record's previous result.
inline void AbortRun() { State().ok = false; }

// The top cell of the running block when it has one of this type, else nullptr.
inline const ValueCell* TopOfType(ValueType type) {
  const auto& s = State();
  if (s.depth <= s.runBase) return nullptr;
  const ValueCell& top = s.stack[static_cast<std::size_t>(s.depth - 1)];
  return top.type == type ? &top : nullptr;
}

inline bool TopIs(ValueType type) { return TopOfType(type) != nullptr; }

}  // namespace kavel::detail
