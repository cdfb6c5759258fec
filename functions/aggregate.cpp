#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> AggregateEvaluators() { return {}; }

}  // namespace kavel
