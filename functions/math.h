// Helpers of the math family that other families call.
#pragma once

namespace kavel {

// 0 when x is 0, -1 when x < 0, 1 otherwise (NaN included).
int SignOf(double x);

// 10 to the whole power n, exactly as std::pow(10.0, n) gives it; the usual digit counts of the
// rounding functions are read from a table instead of computed.
double PowerOfTen(double n);

}  // namespace kavel
