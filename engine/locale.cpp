// Regional settings, the local time and calendar formats; the platform's part is in
// locale_icu.cpp (the desktop) or locale_tables.cpp (WebAssembly).

#include "engine/locale.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "engine/locale_platform.h"

namespace kavel {

namespace {

// Holds the defaults of LocaleInfo until UseLocaleInfo replaces it as a whole.
LocaleInfo theLocaleInfo;
std::uint32_t localeInfoGeneration = 0;

constexpr const char* kFallbackLocale = "en_US";

std::string NormalizedLocaleName(std::string_view name);
void AppendDigits(std::u16string& text, unsigned value, std::size_t minimumWidth);
std::optional<unsigned> NumberField(char16_t letter, const CalendarFields& fields);
const std::u16string* NameField(char16_t letter, bool full, const CalendarFields& fields);

}  // namespace

const LocaleInfo& TheLocaleInfo() {
  return theLocaleInfo;
}

std::uint32_t LocaleInfoGeneration() {
  return localeInfoGeneration;
}

std::string EnvironmentLocaleName() {
  for (const char* variable : {"KAVELCALC_LOCALE", "LC_ALL", "LC_NUMERIC", "LANG"}) {
    // A variable set to an empty string counts as unset, so the search goes on to the next one.
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::optional<std::string> LoadLocaleInfo() {
  return LoadLocaleInfoFor(EnvironmentLocaleName());
}

// Returns the normalised name when it is unusable, not the name as given: an unknown "xx_YY.UTF-8"
// comes back as "xx_YY", with the en_US settings installed.
std::optional<std::string> LoadLocaleInfoFor(std::string_view localeName) {
  const std::string name = NormalizedLocaleName(localeName);
  std::optional<LocaleInfo> info = PlatformLocaleInfo(name);
  std::optional<std::string> unusable;
  if (!info) {
    unusable = name;
    // If the fallback has no platform data either, the member defaults of LocaleInfo serve, so
    // info holds a value from here on.
    info = PlatformLocaleInfo(kFallbackLocale).value_or(LocaleInfo{});
  }
  info->localeName = unusable ? kFallbackLocale : name;
  UseLocaleInfo(std::move(*info));
  return unusable;
}

void UseLocaleInfo(LocaleInfo info) {
  theLocaleInfo = std::move(info);
  // Counts every installation, even of equal settings, so a text that remembers an older number is
  // rebuilt.
  ++localeInfoGeneration;
}

// Finds the point by printing: 1.0 gives "1.00000000000000e+00", whose second character is the C
// library's decimal point. The cast through unsigned char keeps a byte above 127 from turning into
// a sign-extended value.
char16_t CPoint() {
  std::array<char, 32> printed{};
  std::snprintf(printed.data(), printed.size(), "%.14e", 1.0);
  return static_cast<char16_t>(static_cast<unsigned char>(printed[1]));
}

CalendarFields LocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millisecond = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  CalendarFields fields;
  // std::tm counts years from 1900 and months from 0; its weekday already starts at Sunday as 0.
  fields.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  fields.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  fields.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  fields.day = static_cast<std::uint16_t>(local.tm_mday);
  fields.hour = static_cast<std::uint16_t>(local.tm_hour);
  fields.minute = static_cast<std::uint16_t>(local.tm_min);
  fields.second = static_cast<std::uint16_t>(local.tm_sec);
  // The remainder is negative for a clock before 1970: -250 becomes 750, which keeps the field
  // within 0 to 999.
  fields.millisecond =
      static_cast<std::uint16_t>(millisecond < 0 ? millisecond + 1000 : millisecond);
  return fields;
}

// Splits the format into runs of one repeated character and offers each run to
// AppendCalendarField. With 3 July 2024, "M/d/yy" splits into M, /, d, / and yy and gives
// "7/3/24". A refused run is copied unchanged, which is how separators get through.
std::u16string FormatCalendarFields(std::u16string_view format, const CalendarFields& fields) {
  std::u16string text;
  std::size_t position = 0;
  while (position < format.size()) {
    const char16_t letter = format[position];
    std::size_t runEnd = position + 1;
    while (runEnd < format.size() && format[runEnd] == letter) ++runEnd;
    const std::size_t count = runEnd - position;
    if (!AppendCalendarField(text, letter, count, fields)) text += format.substr(position, count);
    position = runEnd;
  }
  return text;
}

// The run length selects the kind of field: "d" and "dd" give the day's number, "ddd" and "dddd"
// the weekday's name. Years and the AM/PM word have their own lengths and are settled first.
bool AppendCalendarField(std::u16string& text, char16_t letter, std::size_t count,
                         const CalendarFields& fields) {
  if (letter == u'y') {
    if (count != 2 && count != 4) return false;
    // The count is also the minimum width, so 2005 under "yy" leaves 5 and is padded to "05".
    AppendDigits(text, count == 2 ? fields.year % 100 : fields.year, count);
    return true;
  }
  if (letter == u't') {
    if (count != 2) return false;
    text += fields.hour < 12 ? theLocaleInfo.amDesignator : theLocaleInfo.pmDesignator;
    return true;
  }
  if (count == 3 || count == 4) {
    const std::u16string* name = NameField(letter, count == 4, fields);
    // No name means either a letter without names, as in "HHH", or a field out of range; the
    // caller then keeps the letters.
    if (name != nullptr) text += *name;
    return name != nullptr;
  }
  const std::optional<unsigned> value = NumberField(letter, fields);
  if (!value || count > 2) return false;
  AppendDigits(text, *value, count);
  return true;
}

namespace {

// "de_DE.UTF-8@euro" names de_DE; an empty name, C and POSIX name en_US.
std::string NormalizedLocaleName(std::string_view name) {
  // Without "." or "@" the search gives npos, and substr then keeps the whole name.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return kFallbackLocale;
  return std::string(name);
}

void AppendDigits(std::u16string& text, unsigned value, std::size_t minimumWidth) {
  // Enough for the callers here: their values come from 16-bit fields, so at most 65535, five
  // digits.
  char16_t digits[8];
  std::size_t length = 0;
  // The body runs at least once so that zero yields one digit. Digits come out lowest first and
  // are appended in reverse below, after the padding.
  do {
    digits[length++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (length < minimumWidth) text.append(minimumWidth - length, u'0');
  while (length > 0) text += digits[--length];
}

// Midnight and noon both read 12: 0 gives 12, 12 gives 12, 13 gives 1.
unsigned TwelveHour(unsigned hour) {
  return hour % 12 == 0 ? 12 : hour % 12;
}

// The one- or two-digit fields; the letter's count is the minimum width.
std::optional<unsigned> NumberField(char16_t letter, const CalendarFields& fields) {
  switch (letter) {
    case u'M':
      return fields.month;
    case u'd':
      return fields.day;
    case u'H':
      return fields.hour;
    case u'h':
      return TwelveHour(fields.hour);
    case u'm':
      return fields.minute;
    case u's':
      return fields.second;
    default:
      return std::nullopt;
  }
}

// The names of MMM, MMMM, ddd and dddd; fields out of range have none.
const std::u16string* NameField(char16_t letter, bool full, const CalendarFields& fields) {
  // The range check also guards the array index, since month 0 would otherwise index before
  // January.
  if (letter == u'M' && fields.month >= 1 && fields.month <= 12) {
    const auto& names = full ? theLocaleInfo.monthNames : theLocaleInfo.shortMonthNames;
    // Points into theLocaleInfo, so it must be used before the next UseLocaleInfo.
    return &names[fields.month - 1];
  }
  if (letter == u'd' && fields.dayOfWeek <= 6) {
    return &(full ? theLocaleInfo.dayNames : theLocaleInfo.shortDayNames)[fields.dayOfWeek];
  }
  return nullptr;
}

}  // namespace

}  // namespace kavel
