// Date and time functions: Date, Time, Day, Month, Year, Weekday, Hour, Minute, Second, Now,
// Today, Datevalue and Timevalue.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/conversion.h"
#include "engine/datetime.h"
#include "engine/evaluator_shapes.h"
#include "engine/locale.h"
#include "engine/stack_ops.h"
#include "functions/families.h"

namespace kavel {
namespace {

void Date();
void Time();
template <std::uint16_t CalendarFields::*field>
void CalendarPart();
void Weekday();
void Now();
void Today();
void Datevalue();
void Timevalue();

constexpr EvaluatorBinding kDateTimeEvaluators[] = {
    {u"Date", &Date},
    {u"Time", &Time},
    {u"Day", &CalendarPart<&CalendarFields::day>},
    {u"Month", &CalendarPart<&CalendarFields::month>},
    {u"Year", &CalendarPart<&CalendarFields::year>},
    {u"Weekday", &Weekday},
    {u"Hour", &CalendarPart<&CalendarFields::hour>},
    {u"Minute", &CalendarPart<&CalendarFields::minute>},
    {u"Second", &CalendarPart<&CalendarFields::second>},
    {u"Now", &Now},
    {u"Today", &Today},
    {u"Datevalue", &Datevalue},
    {u"Timevalue", &Timevalue},
};

}  // namespace

std::span<const EvaluatorBinding> DateTimeEvaluators() { return kDateTimeEvaluators; }

namespace {

constexpr int kYearsBeforeBase = 1900;  // years below it are counted from 1900
constexpr int kBaseYear = 1899, kBaseMonth = 12, kBaseDay = 30;  // serial day 0

int WholeField(double value);
double TimeOfDay(double serial);
void PushSerial(std::optional<double> serial);
template <double (*Part)(double)>
void DateTimeTextPart();

void Date() {
  const double day = PopNumber();
  const double month = PopNumber();
  double year = PopNumber();
  if (!CheckPendingError()) return;
  if (year < kYearsBeforeBase) year += kYearsBeforeBase;
  PushSerial(CalendarToSerial(WholeField(year), WholeField(month), WholeField(day), 0, 0, 0, 0,
                              /*validate=*/false));
}

// Only the time of day is kept, so 24 hours and more wrap around.
void Time() {
  const double second = PopNumber();
  const double minute = PopNumber();
  const double hour = PopNumber();
  if (!CheckPendingError()) return;
  const std::optional<double> serial =
      CalendarToSerial(kBaseYear, kBaseMonth, kBaseDay, WholeField(hour), WholeField(minute),
                       WholeField(second), 0, /*validate=*/false);
  PushSerial(serial ? std::optional(TimeOfDay(*serial)) : std::nullopt);
}

template <std::uint16_t CalendarFields::*field>
void CalendarPart() {
  const double serial = PopDateTime();
  if (!CheckPendingError()) return;
  const std::optional<CalendarFields> fields =
      serial >= 0 ? SerialToCalendar(serial) : std::nullopt;
  if (!fields) return PushError(ErrValue);
  PushNumber((*fields).*field);
}

// The date is taken as a plain number: a text holding a date is not one.
void Weekday() {
  const double type = PopOptionalNumber(1, 1);
  const double serial = PopNumber();
  if (!CheckPendingError()) return;
  const std::optional<CalendarFields> fields = SerialToCalendar(serial);
  if (!fields) return PushError(ErrValue);
  const int sundayFirst = fields->dayOfWeek + 1;  // 1 Sunday .. 7 Saturday
  if (type == 3) return PushNumber(sundayFirst == 1 ? 6 : sundayFirst - 2);
  if (type == 2) return PushNumber(sundayFirst == 1 ? 7 : sundayFirst - 1);
  PushNumber(sundayFirst);
}

void Now() {
  const CalendarFields now = LocalNow();
  PushSerial(CalendarToSerial(now.year, now.month, now.day, now.hour, now.minute, now.second,
                              now.millisecond, /*validate=*/true));
}

void Today() {
  const CalendarFields now = LocalNow();
  PushSerial(CalendarToSerial(now.year, now.month, now.day, 0, 0, 0, 0, /*validate=*/true));
}

double DatePart(double serial) { return std::trunc(serial); }
double TimePart(double serial) { return serial - std::trunc(serial); }

void Datevalue() { DateTimeTextPart<&DatePart>(); }
void Timevalue() { DateTimeTextPart<&TimePart>(); }

// Reads the text as typed input; only a date/time gives a result. A text starting with = would
// be a formula, which is never a date/time: ParseLiteral does not compile it, so a faulty one
// leaves no compile error behind in the ErrorSlot.
template <double (*Part)(double)>
void DateTimeTextPart() {
  const PoppedText text;
  if (!CheckPendingError()) return;
  ValueCell parsed = ParseLiteral(text.View(), ParseMode::Input).cell;
  if (parsed.type != ValueType::DateTime) {
    ReleaseValue(parsed);
    return PushError(ErrValue);
  }
  PushNumber(Part(parsed.Double()));
}

// Truncated toward zero; values beyond an int saturate and an undefined number counts as 0,
// as the device's conversion does.
int WholeField(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  if (value <= lowest) return std::numeric_limits<int>::min();
  if (value >= highest) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

// The time of day a serial names; before day 0 the fraction still counts forward from the
// start of its day.
double TimeOfDay(double serial) {
  const double magnitude = std::fabs(serial);
  return magnitude - std::trunc(magnitude);
}

void PushSerial(std::optional<double> serial) {
  if (!serial) return PushError(ErrNum);
  PushDateTime(*serial);
}

}  // namespace
}  // namespace kavel
