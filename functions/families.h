// Each function family lists the evaluators it defines by catalogue name; the catalogue binds
// them to its rows.
#pragma once

#include <span>
#include <string_view>

#include "functions/catalogue.h"

namespace kavel {

struct EvaluatorBinding {
  std::u16string_view name;  // spelled as the catalogue spells it
  Evaluator evaluate;
};

std::span<const EvaluatorBinding> MathEvaluators();
std::span<const EvaluatorBinding> AggregateEvaluators();
std::span<const EvaluatorBinding> TextEvaluators();
std::span<const EvaluatorBinding> DateTimeEvaluators();
std::span<const EvaluatorBinding> FinancialEvaluators();
std::span<const EvaluatorBinding> LogicalEvaluators();
std::span<const EvaluatorBinding> DistributionEvaluators();
std::span<const EvaluatorBinding> InverseEvaluators();
std::span<const EvaluatorBinding> DescriptiveEvaluators();

}  // namespace kavel
