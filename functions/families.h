// Each function family lists the evaluators it defines by catalogue name; the catalogue binds
// them to its rows. The statistical families list theirs in statistics/families.h.
#pragma once

#include <span>

#include "engine/evaluator.h"

namespace kavel {

std::span<const EvaluatorBinding> MathEvaluators();
std::span<const EvaluatorBinding> AggregateEvaluators();
std::span<const EvaluatorBinding> TextEvaluators();
std::span<const EvaluatorBinding> DateTimeEvaluators();
std::span<const EvaluatorBinding> FinancialEvaluators();
std::span<const EvaluatorBinding> LogicalEvaluators();
std::span<const EvaluatorBinding> LookupEvaluators();
std::span<const EvaluatorBinding> ArrayEvaluators();
std::span<const EvaluatorBinding> DatabaseEvaluators();

}  // namespace kavel
