#include "functions/families.h"

namespace kavel {

std::span<const EvaluatorBinding> FinancialEvaluators() { return {}; }

}  // namespace kavel
