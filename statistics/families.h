// The statistical function families list the evaluators they define by catalogue name, as the
// families of functions/families.h do; the catalogue binds them to its rows.
#pragma once

#include <span>

#include "engine/evaluator.h"

namespace kavel {

std::span<const EvaluatorBinding> DistributionEvaluators();
std::span<const EvaluatorBinding> InverseEvaluators();
std::span<const EvaluatorBinding> DescriptiveEvaluators();
std::span<const EvaluatorBinding> SeriesEvaluators();

}  // namespace kavel
