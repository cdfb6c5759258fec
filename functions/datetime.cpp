#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> DateTimeEvaluators() { return {}; }

}  // namespace kavel
