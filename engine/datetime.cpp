// Serial date/times: conversion from and to calendar fields, and their display.

#include "engine/datetime.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace kavel {

namespace {

// Days before each month of a common year, with the whole year as the last entry.
constexpr std::array<int, 13> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151, 181,
                                                  212, 243, 273, 304, 334, 365};
constexpr std::int64_t kDaysFromYearZero = 693959;  // 1 January of year 0 to 30 December 1899
constexpr std::int64_t kMillisecondsPerDay = 86400000;
constexpr double kDayPerSecond = 1.0 / 86400;
constexpr double kDayPerMillisecond = 1.0 / 86400000;
constexpr double kHalfMillisecond = 1.0 / 172800000;

struct TimeOfDay {
  std::int64_t carriedDays = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

bool IsLeapYear(std::int64_t year);
bool FieldsAreValid(int year, int month, int day, int hour, int minute, int second,
                    int millisecond);
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);
std::int64_t DayNumber(std::int64_t year, int month, std::int64_t day);
TimeOfDay NormalizedTime(int hour, int minute, int second, int millisecond);
double TimeFraction(const TimeOfDay& time);
void SetYearAndDayOfYear(std::int64_t dayCount, CalendarFields& fields);

// The locale's short date, its "yy" widened to "yyyy" for full years.
std::u16string DateFormat(const LocaleInfo& locale, YearDigits year) {
  std::u16string format = locale.shortDateFormat;
  const std::size_t twoDigits = format.find(u"yy");
  if (year == YearDigits::Full && twoDigits != std::u16string::npos) format.insert(twoDigits, u"yy");
  return format;
}

}  // namespace

// Without validation every field carries into the next larger one, in both directions, the way
// spreadsheets' DATE and TIME carry: month 0 is December of the year before, day 0 the last day
// of the month before, and hours, minutes and seconds of any sign move whole days.
std::optional<double> CalendarToSerial(int year, int month, int day, int hour, int minute,
                                       int second, int millisecond, bool validate) {
  if (validate && !FieldsAreValid(year, month, day, hour, minute, second, millisecond)) {
    return std::nullopt;
  }
  const std::int64_t monthsFromJanuary = static_cast<std::int64_t>(month) - 1;
  const std::int64_t yearsCarried = FloorDiv(monthsFromJanuary, 12);
  const auto monthOfYear = static_cast<int>(monthsFromJanuary - yearsCarried * 12) + 1;
  const TimeOfDay time = NormalizedTime(hour, minute, second, millisecond);
  const auto dayNumber =
      static_cast<double>(DayNumber(year + yearsCarried, monthOfYear, day) + time.carriedDays);
  const double fraction = TimeFraction(time);
  // Before day 0 the fraction counts forward from the start of the day, away from zero.
  return dayNumber >= 0 ? dayNumber + fraction : dayNumber - fraction;
}

std::optional<CalendarFields> SerialToCalendar(double serial) {
  if (!(serial >= kFirstSerial && serial <= kLastSerial)) return std::nullopt;
  const double shifted = serial > 0 ? serial + kHalfMillisecond : serial - kHalfMillisecond;
  const std::int64_t dayCount = static_cast<std::int64_t>(std::trunc(shifted)) + kDaysFromYearZero;
  const double magnitude = std::fabs(shifted);
  const auto secondOfDay = static_cast<int>((magnitude - std::floor(magnitude)) * 86400);

  CalendarFields fields;
  SetYearAndDayOfYear(dayCount, fields);
  fields.dayOfWeek = static_cast<std::uint16_t>((dayCount - 1) % 7);
  fields.hour = static_cast<std::uint16_t>(secondOfDay / 3600);
  fields.minute = static_cast<std::uint16_t>(secondOfDay / 60 % 60);
  fields.second = static_cast<std::uint16_t>(secondOfDay % 60);
  return fields;
}

std::u16string FormatDateTime(double serial, YearDigits year) {
  const std::optional<CalendarFields> fields = SerialToCalendar(serial);
  if (!fields) return u"!!ErrDateTime";
  const LocaleInfo& locale = TheLocaleInfo();
  const bool fullYear = year == YearDigits::Full;
  const bool showsDate = serial >= 1 || (fullYear && serial < 0);
  std::u16string text;
  if (showsDate) text = FormatCalendarFields(DateFormat(locale, year), *fields);
  if (serial != std::trunc(serial) || serial == 0) {
    if (showsDate) text += u' ';
    text += FormatCalendarFields(locale.timeFormat, *fields);
  }
  return text;
}

namespace {

bool IsLeapYear(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  const int days = kDaysBeforeMonth[month] - kDaysBeforeMonth[month - 1];
  return month == 2 && IsLeapYear(year) ? days + 1 : days;
}

// Fields beyond 16 bits fail rather than wrap into range.
bool FieldsAreValid(int year, int month, int day, int hour, int minute, int second,
                    int millisecond) {
  if (year < 0 || year > 9999 || month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
         minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t quotient = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// Linear in the day, so days outside the month run into its neighbours. Floor division keeps
// years before 0 on the same calendar; for years from 0 up it is the plain division.
std::int64_t DayNumber(std::int64_t year, int month, std::int64_t day) {
  const bool leapJanuaryOrFebruary = IsLeapYear(year) && month <= 2;
  return year * 365 + FloorDiv(year, 4) - FloorDiv(year, 100) + FloorDiv(year, 400) +
         kDaysBeforeMonth[month - 1] + day - (leapJanuaryOrFebruary ? 1 : 0) - kDaysFromYearZero;
}

// Whole days move out of the time, so the fraction left is a time of day in range and is
// computed exactly as for a valid time.
TimeOfDay NormalizedTime(int hour, int minute, int second, int millisecond) {
  const std::int64_t totalSeconds = std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  const std::int64_t totalMilliseconds = totalSeconds * 1000 + millisecond;
  TimeOfDay time;
  time.carriedDays = FloorDiv(totalMilliseconds, kMillisecondsPerDay);
  const std::int64_t ofDay = totalMilliseconds - time.carriedDays * kMillisecondsPerDay;
  time.hour = static_cast<int>(ofDay / 3600000);
  time.minute = static_cast<int>(ofDay / 60000 % 60);
  time.second = static_cast<int>(ofDay / 1000 % 60);
  time.millisecond = static_cast<int>(ofDay % 1000);
  return time;
}

double TimeFraction(const TimeOfDay& time) {
  return (time.hour * 3600 + time.minute * 60 + time.second) * kDayPerSecond +
         time.millisecond * kDayPerMillisecond;
}

// The day count from 1 January of year 0 split into 400-, 100-, 4- and 1-year blocks with
// truncating divisions.
void SetYearAndDayOfYear(std::int64_t dayCount, CalendarFields& fields) {
  const std::int64_t fourCenturies = dayCount / 146097;
  std::int64_t day = dayCount % 146097;
  const std::int64_t centuries = (day - 1) / 36524;
  std::int64_t fourYears = 0;
  bool blockHasLeapYear = true;
  if (centuries != 0) {
    day = (day - 1) % 36524;
    fourYears = (day + 1) / 1461;
    if (fourYears != 0) {
      day = (day + 1) % 1461;
    } else {
      blockHasLeapYear = false;
    }
  } else {
    fourYears = day / 1461;
    day = day % 1461;
  }
  std::int64_t years = 0;
  if (blockHasLeapYear) {
    years = (day - 1) / 365;
    if (years != 0) day = (day - 1) % 365;
  } else {
    years = day / 365;
    day = day % 365;
  }
  fields.year =
      static_cast<std::uint16_t>(400 * fourCenturies + 100 * centuries + 4 * fourYears + years);

  if (blockHasLeapYear && years == 0) {
    if (day == 59) {
      fields.month = 2;
      fields.day = 29;
      return;
    }
    if (day >= 60) --day;
  }
  const auto dayOfYear = static_cast<int>(day + 1);
  int month = dayOfYear / 32 + 1;
  while (month < 12 && kDaysBeforeMonth[month] < dayOfYear) ++month;
  fields.month = static_cast<std::uint16_t>(month);
  fields.day = static_cast<std::uint16_t>(dayOfYear - kDaysBeforeMonth[month - 1]);
}

}  // namespace

}  // namespace kavel
