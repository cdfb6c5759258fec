#include "engine/engine_reset.h"

#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/pools.h"
#include "engine/tables.h"

namespace kavel {

// The values and the tables go before the pools they point into.
void ResetEngine(ResetKeeps keeps) {
  VariableList& variables = CurrentVariables();
  for (Variable& variable : variables.entries) ReleaseValue(variable.value);
  variables = {};
  Tables().Clear();
  ClearPools();
  ResetInterpreter();
  if (keeps != ResetKeeps::PendingError) ClearError();
}

}  // namespace kavel
