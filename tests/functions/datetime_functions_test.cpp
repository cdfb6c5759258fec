// The date and time functions run from formula text: carrying fields over, serials, the
// clock, typed dates read back in two locales, and the texts Datevalue and Timevalue release.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "engine/datetime.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/value_cell.h"
#include "support/formula_fixture.h"

namespace kavel {
namespace {

using testing::NumberCase;

// The expected type is stated apart from the display because the two can disagree: Date(1e10,1,1)
// keeps the type DateTime although it displays as an error.
constexpr ValueType kDateTime = ValueType::DateTime;
constexpr ValueType kNumber = ValueType::Number;
constexpr ValueType kError = ValueType::Error;

class DateTimeFunctionsTest : public testing::FormulaTest {
 protected:
  // Whole days plus the fraction of the day, to the millisecond, for comparison with what Now()
  // returns.
  static double SerialNow() {
    const CalendarFields now = LocalNow();
    return *CalendarToSerial(now.year, now.month, now.day, now.hour, now.minute, now.second,
                             now.millisecond, true);
  }
};

// Month and day 0 mean the one before the first: month 0 of 2006 is December 2005, month -13 is
// November 2004, and day 0 of March is 28 or 29 February. Years below 1900 have 1900 added, so
// 1899 becomes 3799; Year reveals the century that the two-digit display hides.
TEST_F(DateTimeFunctionsTest, DateCarriesFieldsIntoNeighbouringMonthsAndYears) {
  ExpectTypedDisplays({
      {u"=Date(2006,1,30)", kDateTime, u"1/30/06"},
      {u"=Date(2006,13,1)", kDateTime, u"1/1/07"},
      {u"=Date(2006,14,1)", kDateTime, u"2/1/07"},
      {u"=Date(2006,3,0)", kDateTime, u"2/28/06"},
      {u"=Date(2004,3,0)", kDateTime, u"2/29/04"},
      {u"=Date(2006,1,32)", kDateTime, u"2/1/06"},
      {u"=Date(2006,1,31.9)", kDateTime, u"1/31/06"},
      {u"=Date(2006,0,1)", kDateTime, u"12/1/05"},
      {u"=Date(2006,-1,1)", kDateTime, u"11/1/05"},
      {u"=Date(2006,-13,1)", kDateTime, u"11/1/04"},
      {u"=Date(2006,1,-1)", kDateTime, u"12/30/05"},
      {u"=Date(2100,2,29)", kDateTime, u"3/1/00"},
      {u"=Date(\"2006\",\"1\",\"2\")", kDateTime, u"1/2/06"},
      {u"=Year(Date(6,1,30))", kNumber, u"1906"},
      {u"=Year(Date(0,1,1))", kNumber, u"1900"},
      {u"=Year(Date(99,1,1))", kNumber, u"1999"},
      {u"=Year(Date(1899,1,1))", kNumber, u"3799"},
      {u"=Date(-0.5,12,31)", kDateTime, u"12/31/99"},  // 1900 is added before truncation
      {u"=Date(1e10,1,1)", kDateTime, u"!!ErrDateTime"},
      {u"=Date(2006,1e300,-1e300)", kDateTime, u"!!ErrDateTime"},
      {u"=Date(\"x\",1,1)", kError, u"!!Val"},
      {u"=Date(1/0,!!NA,1)", kError, u"!!Div0"},
  });
}

// Serial 0 is 30 December 1899, reached here as year -1 (1900 - 1), which makes 1 January 1900
// serial 2.
TEST_F(DateTimeFunctionsTest, DateAndTimeGiveSerials) {
  const NumberCase cases[] = {
      {u"=Date(1900,1,1)", 2},    {u"=Date(2006,1,1)", 38718}, {u"=Date(100,1,1)", 36526},
      {u"=Date(-1,12,30)", 0},    {u"=Time(12,0,0)", 0.5},     {u"=Time(18,0,0)", 0.75},
      {u"=Time(48,0,0)", 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.formula)));
    const ValueCell result = Run(c.formula);
    EXPECT_EQ(result.type, kDateTime);
    EXPECT_DOUBLE_EQ(result.Double(), c.expected);
  }
}

// Fields are truncated, summed and reduced to one day, wrapping when negative: -1 hour plus 30
// minutes is 23:30. A huge field is capped, and 2147483647 hours leave 7 once the whole days are
// taken out.
TEST_F(DateTimeFunctionsTest, TimeKeepsOnlyTheTimeOfDay) {
  ExpectTypedDisplays({
      {u"=Time(12,0,0)", kDateTime, u"12:00:00"},
      {u"=Time(25,0,0)", kDateTime, u"1:00:00"},
      {u"=Time(0,90,0)", kDateTime, u"1:30:00"},
      {u"=Time(10,45,30.9)", kDateTime, u"10:45:30"},
      {u"=Time(0,0,86399)", kDateTime, u"23:59:59"},
      {u"=Time(-1,0,0)", kDateTime, u"23:00:00"},
      {u"=Time(0,0,-1)", kDateTime, u"23:59:59"},
      {u"=Hour(Time(-1,30,0))", kNumber, u"23"},
      {u"=Time(1e300,0,0)", kDateTime, u"7:00:00"},  // 2^31 - 1 hours,
      {u"=Time(!!NA,\"x\",1)", kError, u"!!NA"},
  });
}

// Rounding to the millisecond comes before the split into fields: 0.99999999 is 0.86 ms short of
// midnight and stays on day 30, while 0.999999999 is 0.09 ms short and moves to day 31. Serial
// 2958465 is the last day of 9999, the upper limit.
TEST_F(DateTimeFunctionsTest, FieldsOfASerial) {
  ExpectTypedDisplays({
      {u"=Day(Date(2006,2,28))", kNumber, u"28"},
      {u"=Month(Date(2006,2,28))", kNumber, u"2"},
      {u"=Year(Date(2006,2,28))", kNumber, u"2006"},
      {u"=Day(Date(2004,2,29))", kNumber, u"29"},
      {u"=Hour(0.75)", kNumber, u"18"},
      {u"=Minute(Time(10,45,30))", kNumber, u"45"},
      {u"=Second(Time(10,45,30))", kNumber, u"30"},
      {u"=Second(0.99999999)", kNumber, u"59"},
      {u"=Day(0.99999999)", kNumber, u"30"},
      {u"=Day(0.999999999)", kNumber, u"31"},  // within half a millisecond of midnight
      {u"=Year(2958465)", kNumber, u"9999"},
      {u"=Day(\"1/2/2006\")", kNumber, u"2"},
      {u"=Day(TRUE)", kNumber, u"30"},  // a logical value counts as 0
      {u"=Year(-1)", kError, u"!!Val"},
      {u"=Year(2958466)", kError, u"!!Val"},
      {u"=Day(\"12\")", kError, u"!!Val"},
      {u"=Hour(\"abc\")", kError, u"!!Val"},
      {u"=Day(1e308*10)", kError, u"!!Val"},
      {u"=Minute(!!NA)", kError, u"!!NA"},
  });
}

// Serial 1 is a Sunday: 1 by default, 7 in type 2 (Monday is 1) and 6 in type 3 (Monday is 0).
// Unlike Year, Weekday takes -1; unlike Day, it reads a text as a number, so "38718" works and
// "1/2/2006" does not.
TEST_F(DateTimeFunctionsTest, WeekdayCountsByItsType) {
  ExpectTypedDisplays({
      {u"=Weekday(1)", kNumber, u"1"},
      {u"=Weekday(1,2)", kNumber, u"7"},
      {u"=Weekday(1,3)", kNumber, u"6"},
      {u"=Weekday(1,5)", kNumber, u"1"},
      {u"=Weekday(1,2.5)", kNumber, u"1"},  // only exactly 2 and 3 are other types
      {u"=Weekday(38719)", kNumber, u"2"},
      {u"=Weekday(38719,2)", kNumber, u"1"},
      {u"=Weekday(38719,3)", kNumber, u"0"},
      {u"=Weekday(0)", kNumber, u"7"},
      {u"=Weekday(-1)", kNumber, u"6"},
      {u"=Weekday(\"38718\")", kNumber, u"1"},
      {u"=Weekday(\"1/2/2006\")", kError, u"!!Val"},
      {u"=Weekday(3000000)", kError, u"!!Val"},
      {u"=Weekday(1e308*10)", kError, u"!!Val"},
      {u"=Weekday(1,!!NA)", kError, u"!!NA"},
  });
}

TEST_F(DateTimeFunctionsTest, NowAndTodayReadTheClock) {
  // The two clock readings must enclose both runs: time may move on between them, even past
  // midnight, and the bounds below still hold.
  const double before = SerialNow();
  const ValueCell now = Run(u"=Now()");
  const ValueCell today = Run(u"=Today()");
  const double after = SerialNow();

  EXPECT_EQ(now.type, kDateTime);
  EXPECT_GE(now.Double(), before);
  EXPECT_LE(now.Double(), after);
  EXPECT_EQ(today.type, kDateTime);
  EXPECT_EQ(today.Double(), std::trunc(today.Double()));
  // The bounds are cut to whole days because Today carries no time; they differ only if midnight
  // passes meanwhile.
  EXPECT_GE(today.Double(), std::trunc(before));
  EXPECT_LE(today.Double(), std::trunc(after));

  const ValueCell timeOfDay = Run(u"=Now()-Today()");
  EXPECT_EQ(timeOfDay.type, kDateTime);
  EXPECT_GE(timeOfDay.Double(), 0);
  EXPECT_LT(timeOfDay.Double(), 1);
}

// A part that the text lacks counts as 0, so "18:00" has date value 0. Nothing is carried over as
// Date would do: 2/30/2006 is refused. A date argument is read through its display, 1/30/06, and
// still gives 38747.
TEST_F(DateTimeFunctionsTest, DatevalueAndTimevalueReadTypedDates) {
  ExpectTypedDisplays({
      {u"=Datevalue(\"1/30/2006 18:00\")", kNumber, u"38747"},
      {u"=Timevalue(\"1/30/2006 18:00\")", kNumber, u"0.75"},
      {u"=Timevalue(\"6:00 pm\")", kNumber, u"0.75"},
      {u"=Datevalue(\"18:00\")", kNumber, u"0"},
      {u"=Timevalue(\"1/30/2006\")", kNumber, u"0"},
      {u"=Datevalue(Date(2006,1,30))", kNumber, u"38747"},
      {u"=Datevalue(\"abc\")", kError, u"!!Val"},
      {u"=Datevalue(\"12\")", kError, u"!!Val"},
      {u"=Datevalue(\"TRUE\")", kError, u"!!Val"},
      {u"=Datevalue(\"'1/30/2006\")", kError, u"!!Val"},
      {u"=Timevalue(38747.75)", kError, u"!!Val"},
      {u"=Datevalue(\"2/30/2006\")", kError, u"!!Val"},
      {u"=Datevalue(!!NA)", kError, u"!!NA"},
  });
}

// A text that looks like a formula is never a date; a faulty one must not leave a compile
// error behind for the user interface to report.
TEST_F(DateTimeFunctionsTest, DatevalueOfAFormulaTextLeavesNoErrorPending) {
  ExpectTypedDisplays({
      {u"=Datevalue(\"=Date(2006,1,1)\")", kError, u"!!Val"},
      {u"=Timevalue(\"=1+\")", kError, u"!!Val"},
  });
  // The "!!Val" results alone would not reveal this, since a pending error is held apart from the
  // formula's value.
  EXPECT_FALSE(ErrorPending());
}

// The display text of a date argument is a new pool item that the evaluator must release.
TEST_F(DateTimeFunctionsTest, DatevalueAndTimevalueReleaseTheTextTheyRead) {
  // The first formula succeeds; the others read a number's text, which is no date, so the release
  // is tested on the failing path too.
  const std::u16string_view formulas[] = {u"=Datevalue(Date(2006,1,30))", u"=Timevalue(0.5)",
                                          u"=Datevalue(12)"};
  ExpectRepeatedRunsKeepTheStringPoolSteady(formulas);
}

TEST_F(DateTimeFunctionsTest, GermanDatesUseTheLocaleOrderAndSeparators) {
  // This must precede the runs, because the locale decides how the formulas themselves are parsed,
  // not only how dates are read and shown.
  LoadLocaleInfoFor("de_DE");
  ExpectTypedDisplays({
      {u"=Date(2006;1;30)", kDateTime, u"30.1.06"},
      {u"=Datevalue(\"30.01.2006\")", kNumber, u"38747"},
      {u"=Timevalue(\"30.01.2006 18:00\")", kNumber, u"0,75"},
      {u"=Datevalue(\"1/30/2006\")", kError, u"!!Val"},
      {u"=Day(\"30.01.2006\")", kNumber, u"30"},
  });
}

}  // namespace
}  // namespace kavel
