// Serial date/times: days since 30 December 1899 plus the fraction of the day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/locale.h"

namespace kavel {

inline constexpr double kFirstSerial = -657434;  // 1 January 100
inline constexpr double kLastSerial = 2958465;   // 31 December 9999

// Fields beyond their ranges carry over when not validated (see docs/decisions/engine.md for
// months below 1 and negative fields); with validation an invalid field gives nothing.
std::optional<double> CalendarToSerial(int year, int month, int day, int hour, int minute,
                                       int second, int millisecond, bool validate);
std::optional<CalendarFields> SerialToCalendar(double serial);
enum class YearDigits { Short, Full };
// The display of a DateTime value: short date, time, or both; "!!ErrDateTime" out of range.
// With Full years the date is shown with its four-digit year, also before 1900.
std::u16string FormatDateTime(double serial, YearDigits year = YearDigits::Short);

}  // namespace kavel
