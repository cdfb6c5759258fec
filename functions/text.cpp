#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> TextEvaluators() { return {}; }

}  // namespace kavel
