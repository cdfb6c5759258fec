#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> LogicalEvaluators() { return {}; }

}  // namespace kavel
