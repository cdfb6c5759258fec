#include "engine/engine_reset.h"

#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/pools.h"

namespace kavel {

// The values go before the pools they point into.
void ResetEngine(ResetKeeps keeps) {
  VariableList& variables = CurrentVariables();
  for (Variable& variable : variables.entries) ReleaseValue(variable.value);
  variables = {};
  ClearPools();
  ResetInterpreter();
  if (keeps != ResetKeeps::PendingError) ClearError();
}

}  // namespace kavel
