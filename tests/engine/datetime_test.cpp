/*
 * Checks the conversions between calendar fields and serials, where a serial counts days from 30
 * December 1899 and its fraction is the time of day. CalendarToSerial is tried with validation,
 * which refuses fields out of range, and without it, where they carry into their neighbours.
 * SerialToCalendar is checked against known dates, against the standard library's calendar and by
 * converting back. FormatDateTime comes last, in several locales. A rule runs through all of it:
 * before day zero the time is subtracted from the day number, so -1.25 is six in the morning on
 * day -1.
 */
#include "engine/datetime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace kavel {
namespace {

// The time fields default to midnight, so a case can name a date alone or stop at the last field
// that matters to it.
struct Moment {
  int year;
  int month;
  int day;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

std::optional<double> ToSerial(const Moment& m, bool validate) {
  return CalendarToSerial(m.year, m.month, m.day, m.hour, m.minute, m.second, m.millisecond,
                          validate);
}

std::string Describe(const Moment& m) {
  return std::to_string(m.year) + "-" + std::to_string(m.month) + "-" + std::to_string(m.day) +
         " " + std::to_string(m.hour) + ":" + std::to_string(m.minute) + ":" +
         std::to_string(m.second) + "." + std::to_string(m.millisecond);
}

TEST(CalendarToSerialTest, GivesTheKnownSerials) {
  struct Case {
    Moment moment;
    double serial;
  };
  // 18:00 is three quarters of a day, hence 38718.75. On 29 December 1899, day -1, six o'clock is
  // a quarter of a day and is subtracted: -1 - 0.25 = -1.25. Year 0 is accepted here, although its
  // serial lies below kFirstSerial.
  const Case cases[] = {
      {{1899, 12, 30}, 0},
      {{1900, 1, 1}, 2},
      {{1900, 3, 1}, 61},
      {{2000, 2, 29}, 36585},
      {{2006, 1, 1}, 38718},
      {{2006, 1, 1, 18}, 38718.75},
      {{1899, 12, 29, 6}, -1.25},
      {{100, 1, 1}, kFirstSerial},
      {{9999, 12, 31}, kLastSerial},
      {{1899, 12, 30, 0, 0, 1}, 1.0 / 86400},
      {{1899, 12, 30, 0, 0, 0, 1}, 1.0 / 86400000},
      {{0, 1, 1}, -693959},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(Describe(test.moment));
    // Fields within their ranges must give the same serial either way; validation may refuse a
    // moment but not alter it.
    for (bool validate : {true, false}) {
      const std::optional<double> serial = ToSerial(test.moment, validate);
      ASSERT_TRUE(serial.has_value());
      EXPECT_EQ(*serial, test.serial);
    }
  }
}

TEST(CalendarToSerialTest, ValidationRejectsEveryFieldOutOfItsRange) {
  struct Case {
    Moment moment;
    bool valid;
  };
  // A century year is a leap year only when 400 divides it, so 29 February passes in 2000 but not
  // in 1900 or 2100. Hour 24 and second 60 are refused, not read as the start of the next day or
  // minute.
  const Case cases[] = {
      {{2004, 2, 29}, true},
      {{2000, 2, 29}, true},
      {{1900, 2, 29}, false},
      {{2100, 2, 29}, false},
      {{2005, 2, 29}, false},
      {{2006, 4, 31}, false},
      {{2006, 12, 31, 23, 59, 59, 999}, true},
      {{2006, 1, 1, 24}, false},
      {{2006, 1, 1, 0, 60}, false},
      {{2006, 1, 1, 0, 0, 60}, false},
      {{2006, 1, 1, 0, 0, 0, 1000}, false},
      {{2006, 0, 1}, false},
      {{2006, 13, 1}, false},
      {{2006, 1, 0}, false},
      {{9999, 12, 31}, true},
      {{10000, 1, 1}, false},
      {{-1, 1, 1}, false},
      {{2006, -1, 1}, false},
      {{2006, 1, -1}, false},
      {{2006, 1, 1, -1}, false},
      {{2006, 1, 1, 0, 0, 0, -1}, false},
      // Values past 16 bits are out of range, not wrapped back into it.
      {{2006, 65537, 1}, false},
      {{2006, 1, 65537}, false},
      {{2006, 1, 1, 65536}, false},
      {{INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(Describe(test.moment));
    EXPECT_EQ(ToSerial(test.moment, true).has_value(), test.valid);
    // The same fields are accepted without validation, even when all of them are INT_MIN.
    EXPECT_TRUE(ToSerial(test.moment, false).has_value());
  }
}

// Without validation fields carry into their neighbours in both directions.
TEST(CalendarToSerialTest, CarriesFieldsBeyondTheirRanges) {
  struct Case {
    Moment carried;
    Moment same;
  };
  // Month 0 is the December before, so month -13 of 2006 is November 2004. Month 65536 of 2000
  // lies 65535 months, or 5461 years and 3 months, after January: April 7461. Time has to carry
  // into the day before the sign rule applies: 28 December 1899 at 36 hours is day -2 plus 1.5
  // days, noon on day -1, so -1.5. Subtracting 1.5 from -2 would give -3.5.
  const Case cases[] = {
      {{2005, 13, 1}, {2006, 1, 1}},
      {{2006, 14, 1}, {2007, 2, 1}},
      {{2006, 25, 1}, {2008, 1, 1}},
      {{2006, 0, 1}, {2005, 12, 1}},
      {{2006, -1, 1}, {2005, 11, 1}},
      {{2006, -11, 1}, {2005, 1, 1}},
      {{2006, -12, 1}, {2004, 12, 1}},
      {{2006, -13, 1}, {2004, 11, 1}},
      {{2000, 65536, 1}, {7461, 4, 1}},
      {{2006, 1, 32}, {2006, 2, 1}},
      {{2006, 3, 0}, {2006, 2, 28}},
      {{2004, 3, 0}, {2004, 2, 29}},
      {{2006, 1, 0}, {2005, 12, 31}},
      {{2006, 1, -1}, {2005, 12, 30}},
      {{2006, 0, 0}, {2005, 11, 30}},
      {{2004, 2, 30}, {2004, 3, 1}},
      {{2006, 1, 1, 24}, {2006, 1, 2}},
      {{2006, 1, 1, 0, 90}, {2006, 1, 1, 1, 30}},
      {{2006, 1, 1, 0, 0, 86400}, {2006, 1, 2}},
      {{2006, 1, 1, 0, 0, -1}, {2005, 12, 31, 23, 59, 59}},
      {{2006, 1, 1, -25}, {2005, 12, 30, 23}},
      {{2006, 1, 1, 0, 0, 0, -1}, {2005, 12, 31, 23, 59, 59, 999}},
      {{2006, 1, 1, 1, -30}, {2006, 1, 1, 0, 30}},
      // Before 30 December 1899 a time still moves forward in time.
      {{1899, 12, 29, 24}, {1899, 12, 30}},
      {{1899, 12, 28, 36}, {1899, 12, 29, 12}},
      {{1899, 12, 30, -1}, {1899, 12, 29, 23}},
      {{1899, 12, 30, 25}, {1899, 12, 31, 1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(Describe(test.carried));
    const std::optional<double> carried = ToSerial(test.carried, false);
    // The expected side is validated, so a case whose second moment is itself out of range fails
    // instead of comparing two carried values.
    const std::optional<double> same = ToSerial(test.same, true);
    ASSERT_TRUE(carried.has_value());
    ASSERT_TRUE(same.has_value());
    // The two sides may add up their parts differently, so a difference of a few units in the last
    // place is allowed.
    EXPECT_DOUBLE_EQ(*carried, *same);
  }
}

TEST(CalendarToSerialTest, ExtremeFieldsGiveAFiniteSerialOrdered) {
  const std::optional<double> largest =
      CalendarToSerial(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, false);
  const std::optional<double> smallest =
      CalendarToSerial(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, false);
  // Both results must exist before they are dereferenced below. With all fields at the ends of
  // int, the sums must neither wrap around nor lose their order against the supported range.
  ASSERT_TRUE(largest && smallest);
  EXPECT_TRUE(std::isfinite(*largest));
  EXPECT_TRUE(std::isfinite(*smallest));
  EXPECT_GT(*largest, kLastSerial);
  EXPECT_LT(*smallest, kFirstSerial);
  // Years before 0 stay on the same calendar: 1 January of year 0 follows 31 December of -1.
  EXPECT_EQ(*CalendarToSerial(0, 1, 1, 0, 0, 0, 0, false),
            *CalendarToSerial(-1, 12, 31, 0, 0, 0, 0, false) + 1);
  // The last day minus the first is one less than the length of the year: 365 days in year -1, and
  // 366 in year -4, so the leap rule goes on below zero.
  EXPECT_EQ(*CalendarToSerial(-1, 12, 31, 0, 0, 0, 0, false) -
                *CalendarToSerial(-1, 1, 1, 0, 0, 0, 0, false),
            364);
  EXPECT_EQ(*CalendarToSerial(-4, 12, 31, 0, 0, 0, 0, false) -
                *CalendarToSerial(-4, 1, 1, 0, 0, 0, 0, false),
            365);
}

struct ExpectedFields {
  int year;
  int month;
  int day;
  // Counted from 0 for Sunday: 1 January 2006 was a Sunday and is listed with 0.
  int dayOfWeek;
  int hour;
  int minute;
  int second;
};

void ExpectFields(const CalendarFields& actual, const ExpectedFields& expected) {
  EXPECT_EQ(actual.year, expected.year);
  EXPECT_EQ(actual.month, expected.month);
  EXPECT_EQ(actual.day, expected.day);
  EXPECT_EQ(actual.dayOfWeek, expected.dayOfWeek);
  EXPECT_EQ(actual.hour, expected.hour);
  EXPECT_EQ(actual.minute, expected.minute);
  EXPECT_EQ(actual.second, expected.second);
  // Fractions of a second do not reach the fields: 0.99999999 is 23:59:59.999 and comes back as
  // 23:59:59 with 0 milliseconds.
  EXPECT_EQ(actual.millisecond, 0);
}

TEST(SerialToCalendarTest, SplitsSerialsIntoFields) {
  struct Case {
    double serial;
    ExpectedFields fields;
  };
  // The whole part, cut towards zero, picks the day and the size of the fraction the time, so -0.5
  // and 0.5 are both noon on day 0. Serials 60 and 61 are 28 February and 1 March, as 1900 had no
  // leap day. Rounding to the millisecond comes before the split: 0.4 ms short of midnight becomes
  // the next day, while 0.6 ms short remains 23:59:59.
  const Case cases[] = {
      {0, {1899, 12, 30, 6, 0, 0, 0}},
      {1, {1899, 12, 31, 0, 0, 0, 0}},
      {38718, {2006, 1, 1, 0, 0, 0, 0}},
      {38718.75, {2006, 1, 1, 0, 18, 0, 0}},
      {-1.25, {1899, 12, 29, 5, 6, 0, 0}},
      {-0.5, {1899, 12, 30, 6, 12, 0, 0}},
      {0.99999999, {1899, 12, 30, 6, 23, 59, 59}},
      {60, {1900, 2, 28, 3, 0, 0, 0}},
      {61, {1900, 3, 1, 4, 0, 0, 0}},
      {36585, {2000, 2, 29, 2, 0, 0, 0}},
      {36586, {2000, 3, 1, 3, 0, 0, 0}},
      {36891, {2000, 12, 31, 0, 0, 0, 0}},
      {73109, {2100, 2, 28, 0, 0, 0, 0}},
      {73110, {2100, 3, 1, 1, 0, 0, 0}},
      {kFirstSerial, {100, 1, 1, 5, 0, 0, 0}},
      {kLastSerial, {9999, 12, 31, 5, 0, 0, 0}},
      // Half a millisecond short of midnight belongs to the next day.
      {38718 - 0.4 / 86400000, {2006, 1, 1, 0, 0, 0, 0}},
      {38718 - 0.6 / 86400000, {2005, 12, 31, 6, 23, 59, 59}},
      {0.5 - 0.4 / 86400000, {1899, 12, 30, 6, 12, 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.serial);
    const std::optional<CalendarFields> fields = SerialToCalendar(test.serial);
    ASSERT_TRUE(fields.has_value());
    ExpectFields(*fields, test.fields);
  }
}

TEST(SerialToCalendarTest, FailsOutsideTheRange) {
  // The range holds whole serials: the last day has no time after midnight.
  const double outside[] = {kFirstSerial - 1,
                            kFirstSerial - 0.5,
                            kLastSerial + 0.5,
                            kLastSerial + 1,
                            3000000,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double serial : outside) {
    SCOPED_TRACE(serial);
    EXPECT_FALSE(SerialToCalendar(serial).has_value());
  }
}

// Every 997th day of the range at a few times of day: the fields match the standard library's
// civil calendar, and converting them back gives the serial again.
TEST(SerialToCalendarTest, RoundTripsAcrossTheRange) {
  using namespace std::chrono;
  constexpr sys_days kDayZero = sys_days(year(1899) / December / 30);
  // Midnight, the second after it, both sides of noon and the last second of the day; the index
  // below moves on by one for each date tested.
  const int secondsOfDay[] = {0, 1, 43199, 43200, 86399};
  int index = 0;
  for (int dayNumber = static_cast<int>(kFirstSerial); dayNumber <= kLastSerial; dayNumber += 997) {
    const int second = secondsOfDay[index++ % std::size(secondsOfDay)];
    // The round trip is compared exactly, so the rounding of this product matters: dividing second
    // by 86400.0 can differ from it in the last bit.
    const double time = second * (1.0 / 86400);
    // Follows the sign rule for days before zero: day -2 at second 43200 is -2.5, not -1.5.
    const double serial = dayNumber >= 0 ? dayNumber + time : dayNumber - time;
    SCOPED_TRACE(serial);

    const std::optional<CalendarFields> fields = SerialToCalendar(serial);
    ASSERT_TRUE(fields.has_value());
    const sys_days civil = kDayZero + days(dayNumber);
    const year_month_day date(civil);
    ExpectFields(*fields, {static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                           static_cast<int>(unsigned(date.day())),
                           static_cast<int>(weekday(civil).c_encoding()), second / 3600,
                           second / 60 % 60, second % 60});

    // Converts back with validation on, so the fields must be within their ranges as well as give
    // the same serial.
    const std::optional<double> back =
        CalendarToSerial(fields->year, fields->month, fields->day, fields->hour, fields->minute,
                         fields->second, fields->millisecond, true);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, serial);
  }
}

TEST(SerialToCalendarTest, LocalNowIsAValidMomentWithItsDayOfWeek) {
  const CalendarFields now = LocalNow();
  const std::optional<double> serial = CalendarToSerial(
      now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond, true);
  ASSERT_TRUE(serial.has_value());
  const std::optional<CalendarFields> back = SerialToCalendar(*serial);
  ASSERT_TRUE(back.has_value());
  // Only the day of the week is compared, because CalendarToSerial does not take it as an argument
  // and SerialToCalendar has to work it out from the serial.
  EXPECT_EQ(back->dayOfWeek, now.dayOfWeek);
  // Catches a year counted from another base, but also fails on a machine whose clock is set to an
  // earlier year.
  EXPECT_GE(now.year, 2024);
}

// Each test may switch the locale; the next test starts in en_US again.
class FormatDateTimeTest : public testing::Test {
 protected:
  // The locale is shared by the whole process, and TearDown runs after a failed assertion too, so
  // a failing test cannot pass its locale on.
  void TearDown() override { LoadLocaleInfoFor("en_US"); }
};

TEST_F(FormatDateTimeTest, ShowsDateTimeOrBothInTheLocalesFormats) {
  struct Case {
    const char* locale;
    double serial;
    std::u16string_view text;
  };
  // A whole serial shows only the date and day 0 only the time, so 0 itself is "0:00:00". Negative
  // serials show no date: -1.25 gives "6:00:00", and -1, which has no time either, gives an empty
  // text. Years have two digits, so the last days of 1899 and of 9999 look alike. A serial out of
  // range gives an error text.
  const Case cases[] = {
      {"en_US", 38718, u"1/1/06"},
      {"en_US", 38718.75, u"1/1/06 18:00:00"},
      {"en_US", 0.5, u"12:00:00"},
      {"en_US", 0, u"0:00:00"},
      {"en_US", 1, u"12/31/99"},
      {"en_US", 1.000011574074074, u"12/31/99 0:00:01"},
      {"en_US", 0.99999999, u"23:59:59"},
      {"en_US", -1.25, u"6:00:00"},
      {"en_US", -1, u""},
      {"en_US", kFirstSerial, u""},
      {"en_US", kLastSerial, u"12/31/99"},
      {"en_US", 3000000, u"!!ErrDateTime"},
      {"en_US", kFirstSerial - 1, u"!!ErrDateTime"},
      {"en_US", std::numeric_limits<double>::quiet_NaN(), u"!!ErrDateTime"},
      {"de_DE", 38718.75, u"1.1.06 18:00:00"},
      {"de_DE", 39447, u"31.12.07"},
      {"ja_JP", 38718.75, u"06/1/1 18:00:00"},
      {"fi_FI", 39447.5, u"31.12.07 12.00.00"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.locale) + " " + std::to_string(test.serial));
    // Loaded for every row, since neighbouring cases may differ in locale; the locale sets the
    // order of the date as well as the separators, including those of the time in fi_FI.
    LoadLocaleInfoFor(test.locale);
    EXPECT_EQ(FormatDateTime(test.serial), test.text);
  }
}

}  // namespace
}  // namespace kavel
