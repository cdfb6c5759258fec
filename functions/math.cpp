#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> MathEvaluators() { return {}; }

}  // namespace kavel
