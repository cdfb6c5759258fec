// The stack interpreter: runs compiled blocks over the shared value stack
// (InterpreterState::stack).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/value_cell.h"
#include "engine/variables.h"

namespace kavel {

inline constexpr int kRunCellLimit = 380;  // cells above a run's base before an instruction

// Evaluates the record's block and stores the single value it leaves as the record's result.
// A run that fails keeps the previous result.
void RunFormula(FormulaRecord& record);
// Runs the variable's formula when it has not been evaluated in this recalculation.
void EnsureEvaluated(Variable& variable);
// Empties the stack and resets the flags, as when a calculator is created or opened.
void ResetInterpreter();

}  // namespace kavel
