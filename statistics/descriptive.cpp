#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> DescriptiveEvaluators() { return {}; }

}  // namespace kavel
