// Evaluators: what OpCall runs for a function number. Each function family binds its own to
// catalogue names; the catalogue installs them by number at start-up.
#pragma once

#include <span>
#include <string_view>

namespace kavel {

// Pops ArgCount() arguments from the value stack and pushes one result, through the stack
// operations (engine/stack_ops.h).
using Evaluator = void (*)();

struct EvaluatorBinding {
  std::u16string_view name;  // spelled as the catalogue spells it
  Evaluator evaluate;
};

// The evaluators OpCall reaches, indexed by function number; a null entry consumes its arguments
// and yields !!NA. Every program installs them once at start-up, before the first formula runs
// (the catalogue's, through InstallFunctionEvaluators); a call run before that ends the program.
void InstallEvaluators(std::span<const Evaluator> evaluators);

}  // namespace kavel
