#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> InverseEvaluators() { return {}; }

}  // namespace kavel
