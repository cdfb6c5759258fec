// The stack interpreter: runs compiled blocks over the shared ValueStack.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/value_cell.h"

namespace kavel {

// One entry of a calculator's variable list: a name and its value cell.
struct Variable {
  std::u16string name;
  ValueCell value;
  bool orphaned = false;  // its field was deleted; a later variable of the same name takes over
};

// The current calculator's variables and its circular-reference flag. The document layer owns
// the calculator; the interpreter reads the list through this one engine-wide place.
struct VariableList {
  std::vector<Variable> entries;
  bool circularReference = false;
};
VariableList& CurrentVariables();

inline constexpr int kValueStackCells = 396;
inline constexpr int kRunCellLimit = 380;  // cells above a run's base before an instruction

// Evaluates the record's block and stores the single value it leaves as the record's result.
// A run that fails keeps the previous result.
void RunFormula(FormulaRecord& record);
// Runs the variable's formula when it has not been evaluated in this recalculation.
void EnsureEvaluated(Variable& variable);
// Empties the stack and resets the flags, as when a calculator is created or opened.
void ResetInterpreter();

// The state an evaluator sees while OpCall runs it.
std::uint8_t ArgCount();
std::int32_t PendingError();
void SetPendingError(std::int32_t code);
int StackDepth();  // cells on the ValueStack
const ValueCell& StackTop();  // the top cell; the stack must not be empty
const ValueCell& StackCell(int fromTop);  // 0 is the top

// Stack operations. Pops convert the top cell to the type they need; a failed conversion
// records its error in PendingError, which CheckPendingError turns into the result.
double PopNumber();
double PopDateTime();
std::int32_t PopLogical();
std::int32_t PopInteger();
std::int32_t PopText();  // a StringPool index whose reference passes to the caller
std::int32_t PopErrorCode();
void DropValues(int n);
ValueCell TakeValue();
bool CheckPendingError();

void PushNumber(double value);
void PushDateTime(double value);
void PushLogical(std::int32_t value);
void PushError(std::int32_t code);
void PushEmpty();
void PushText(std::u16string_view characters);
void PushTextIndex(std::int32_t index);
void PushValue(const ValueCell& cell);  // pushes the cell as is; ownership passes to the stack

// Where a text operand becomes a number, logical or date/time: ParseValue in conversion mode.
ValueCell ConvertText(std::u16string_view text);

}  // namespace kavel
