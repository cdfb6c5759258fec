// The formula printer: formula text regenerated from a compiled block.
#pragma once

#include <string>

#include "engine/value_cell.h"

namespace kavel {

// The record's formula beginning with "=", at most 999 characters.
std::u16string PrintFormula(const FormulaRecord& record);

}  // namespace kavel
