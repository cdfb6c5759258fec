#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> DistributionEvaluators() { return {}; }

}  // namespace kavel
