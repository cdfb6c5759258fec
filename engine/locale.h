// Regional settings and the locale's text services: over ICU on the desktop; in the WebAssembly
// build the settings are data given to UseLocaleInfo and the text services come from tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavel {

// The separators, date order and display formats of the user's locale, read once at start-up.
struct LocaleInfo {
  char16_t decimalSeparator = u'.';
  char16_t cPoint = u'.';  // decimal point of the C library's number printing and reading
  char16_t listSeparator = u',';
  char16_t thousandsSeparator = u',';
  char16_t dateSeparator = u'/';
  char16_t timeSeparator = u':';
  int dateOrder = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  std::u16string amDesignator = u"AM";
  std::u16string pmDesignator = u"PM";
  std::u16string shortDateFormat = u"M/d/yy";
  std::u16string timeFormat = u"H:mm:ss";
  // January first; Sunday first. The short forms are those that stand alone ("Mär", not "März").
  std::array<std::u16string, 12> monthNames = {u"January",   u"February", u"March",    u"April",
                                               u"May",       u"June",     u"July",     u"August",
                                               u"September", u"October",  u"November", u"December"};
  std::array<std::u16string, 12> shortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                    u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<std::u16string, 7> dayNames = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                            u"Thursday", u"Friday", u"Saturday"};
  std::array<std::u16string, 7> shortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                 u"Thu", u"Fri", u"Sat"};
  std::string localeName = "en_US";  // the ICU locale id the settings came from
};

const LocaleInfo& TheLocaleInfo();
// Changes each time the settings are loaded, so texts made from them can tell they are stale.
std::uint32_t LocaleInfoGeneration();

// KAVELCALC_LOCALE, else LC_ALL, LC_NUMERIC, LANG; empty when none is set.
std::string EnvironmentLocaleName();
// From an ICU locale id such as "de_DE" (the CLI's --locale, tests); an encoding or modifier
// (".UTF-8", "@euro") is ignored, and an empty name, C and POSIX mean en_US. A name ICU has no
// data for, or cannot read, loads en_US instead: that name is returned for the caller to warn.
std::optional<std::string> LoadLocaleInfoFor(std::string_view localeName);
// From the locale the environment names, as above.
std::optional<std::string> LoadLocaleInfo();
// Installs settings given as data, such as those a page was published with.
void UseLocaleInfo(LocaleInfo info);

// Character classes and case mapping as the locale's Unicode services define them.
bool IsSpace(char16_t c);
bool IsLetter(char16_t c);
bool IsDigit(char16_t c);
char16_t ToLowerChar(char16_t c);
char16_t ToUpperChar(char16_t c);
std::u16string ToLowerText(std::u16string_view text);
std::u16string ToUpperText(std::u16string_view text);
// Case-insensitive comparison: negative, zero or positive.
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b);
// The text case-folded: two texts fold alike exactly when CompareIgnoringCase finds them equal.
std::u16string FoldCase(std::u16string_view text);

// Calendar fields laid out like the platform's system-time record.
struct CalendarFields {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t millisecond = 0;
};

// The local date and time now, with milliseconds.
CalendarFields LocalNow();

// Fills a date or time format's letters (M, MM, d, dd, yy, yyyy, H, HH, h, hh, m, mm, s, ss, tt,
// and the names MMM, MMMM, ddd, dddd) from the fields; every other character is kept.
std::u16string FormatCalendarFields(std::u16string_view format, const CalendarFields& fields);
// Appends the field a run of `count` letters names; false, appending nothing, when the run is
// not a field.
bool AppendCalendarField(std::u16string& text, char16_t letter, std::size_t count,
                         const CalendarFields& fields);

}  // namespace kavel
