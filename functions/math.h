// Helpers of the math family that other families call.
#pragma once

namespace kavel {

// 0 when x is 0, -1 when x < 0, 1 otherwise (NaN included).
int SignOf(double x);


}  // namespace kavel
