// The JSON shape of a value, shared by every subcommand.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/error_slot.h"
#include "engine/value_cell.h"

namespace kavel::cli {

// {"type": "Number", "display": "0.5", "number": 0.5}; "logical" for Logical, "code" for Error.
// Keys keep this order; a whole number prints without a fraction.
nlohmann::ordered_json ValueJson(const ValueCell& cell);
// A number as the shortest text that reads back as the same double; whole numbers as integers.
nlohmann::ordered_json NumberJson(double x);
// {"error": {"code": 29, "message": "Unknown name", "position": 1}}: the slot's error, in its own
// words when it has them.
nlohmann::ordered_json ErrorJson(const ErrorSlot& slot);

}  // namespace kavel::cli
