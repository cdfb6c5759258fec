// The regional settings and the character and case services over ICU.

#include "engine/locale.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/locale_platform.h"

namespace kavel {

namespace {

// In UTF-16 units; Designator cuts longer AM and PM texts to this.
constexpr std::size_t kMaxDesignatorLength = 15;

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

bool IsKnownLocale(const icu::Locale& locale);
LocaleInfo ReadLocaleInfo(const icu::Locale& locale);
std::u16string MapCase(CaseMapper mapper, std::u16string_view text);
int32_t FoldWithDefaultOptions(UChar* out, int32_t capacity, const UChar* text, int32_t length,
                               const char* locale, UErrorCode* status);

}  // namespace

// The name is checked before anything is read, because ReadLocaleInfo creates the date formats
// that some malformed names crash. The result's localeName is still the default en_US, whatever
// the name given.
std::optional<LocaleInfo> PlatformLocaleInfo(const std::string& name) {
  const icu::Locale locale(name.c_str());
  if (!IsKnownLocale(locale)) return std::nullopt;
  return ReadLocaleInfo(locale);
}

bool IsSpace(char16_t c) {
  return u_isspace(c);
}
bool IsLetter(char16_t c) {
  return u_isalpha(c);
}
// True for decimal digits of other scripts too, not just 0 to 9, so a digit's value cannot be had
// by subtracting u'0'.
bool IsDigit(char16_t c) {
  return u_isdigit(c);
}

// A simple case mapping that would leave the Basic Multilingual Plane keeps the character.
char16_t ToLowerChar(char16_t c) {
  const UChar32 mapped = u_tolower(c);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

char16_t ToUpperChar(char16_t c) {
  const UChar32 mapped = u_toupper(c);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

std::u16string ToLowerText(std::u16string_view text) {
  return MapCase(&u_strToLower, text);
}
std::u16string ToUpperText(std::u16string_view text) {
  return MapCase(&u_strToUpper, text);
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t order =
      u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status);
  // Reduces ICU's difference to -1, 0 or 1.
  return (order > 0) - (order < 0);
}

std::u16string FoldCase(std::u16string_view text) {
  return MapCase(&FoldWithDefaultOptions, text);
}

namespace {

// ICU accepts any name and answers one it has no data for with the root locale's data, and
// some malformed names crash its date formats: only a language ICU has data for is used.
bool IsKnownLocale(const icu::Locale& locale) {
  // An empty language is the root locale, which counts as unknown here.
  if (locale.isBogus() || *locale.getLanguage() == '\0') return false;
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    // Only the language is compared, so a known language with an unknown region is accepted.
    if (std::strcmp(available[i].getLanguage(), locale.getLanguage()) == 0) return true;
  }
  return false;
}

std::u16string ToU16(const icu::UnicodeString& text) {
  // The buffer need not end in a null, so the length is passed along.
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

char16_t FirstCharOr(const icu::UnicodeString& text, char16_t fallback) {
  return text.isEmpty() ? fallback : text.charAt(0);
}

// The pattern of the locale's short date or time format, empty when ICU has none.
std::u16string ShortPattern(const icu::Locale& locale, bool date) {
  // The factory hands over ownership, so the pointer frees the format on each return. A null
  // format also fails the cast below and gives the empty pattern.
  std::unique_ptr<icu::DateFormat> format(
      date ? icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)
           : icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (simple == nullptr) return {};
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return ToU16(pattern);
}

bool IsPatternLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Pattern letters with quoted literals removed, so 'de' in "d 'de' MMMM" is not read as a field.
std::u16string UnquotedPattern(std::u16string_view pattern) {
  std::u16string unquoted;
  bool inQuote = false;
  for (char16_t c : pattern) {
    if (c == u'\'') {
      inQuote = !inQuote;
    } else if (!inQuote) {
      unquoted += c;
    }
  }
  return unquoted;
}

// The first character after the first field that is neither a letter nor a space.
char16_t PatternSeparator(std::u16string_view pattern, char16_t fallback) {
  const std::u16string unquoted = UnquotedPattern(pattern);
  const std::size_t firstField = unquoted.find_first_of(u"yMdHhKkms");
  if (firstField == std::u16string::npos) return fallback;
  for (std::size_t i = firstField; i < unquoted.size(); ++i) {
    const char16_t c = unquoted[i];
    if (!IsPatternLetter(c) && !u_isspace(c)) return c;
  }
  return fallback;
}

// A field that is absent is at npos, the largest position, and so sorts last. "dd.MM.yy" has day
// 0, month 3 and year 6: the year is not first, the day precedes the month, and the answer is 1.
// "yy/MM/dd" has year 0 and gives 2.
int PatternDateOrder(std::u16string_view pattern) {
  const std::u16string unquoted = UnquotedPattern(pattern);
  const std::size_t year = unquoted.find(u'y');
  const std::size_t month = unquoted.find_first_of(u"ML");
  const std::size_t day = unquoted.find(u'd');
  if (year < month && year < day) return 2;
  if (day < month) return 1;
  return 0;
}

std::u16string WithSeparator(std::u16string_view format, char16_t placeholder, char16_t separator) {
  std::u16string text(format);
  for (char16_t& c : text) {
    if (c == placeholder) c = separator;
  }
  return text;
}

// Only the order and the separator come from the locale; the year always has two digits and day
// and month no leading zero. Order 1 with a full stop gives "d.M.yy".
std::u16string ShortDateFormat(int dateOrder, char16_t dateSeparator) {
  const std::u16string_view format = dateOrder == 1   ? u"d/M/yy"
                                     : dateOrder == 2 ? u"yy/M/d"
                                                      : u"M/d/yy";
  return WithSeparator(format, u'/', dateSeparator);
}

std::u16string Designator(const icu::UnicodeString* strings, int32_t count, int32_t index,
                          std::u16string_view fallback) {
  if (strings == nullptr || index >= count) return std::u16string(fallback);
  return ToU16(strings[index]).substr(0, kMaxDesignatorLength);
}

void ReadNumberSymbols(const icu::Locale& locale, LocaleInfo& info) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(locale, status);
  // ICU's warnings, such as falling back to a parent locale's data, do not count as failures. On a
  // real failure the defaults already in info stay.
  if (U_FAILURE(status)) return;
  info.decimalSeparator = FirstCharOr(
      symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol), info.decimalSeparator);
  info.thousandsSeparator =
      FirstCharOr(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol),
                  info.thousandsSeparator);
}

// ICU's weekdays start at index 1; `first` says where the names start.
template <std::size_t N>
void CopyNames(const icu::UnicodeString* strings, int32_t count, int32_t first,
               std::array<std::u16string, N>& names) {
  if (strings == nullptr || count < first + static_cast<int32_t>(N)) return;
  for (std::size_t i = 0; i < N; ++i) names[i] = ToU16(strings[first + static_cast<int32_t>(i)]);
}

// Full names as they stand in a date ("d MMMM"), short ones as they stand alone: the short
// forms of a format context carry abbreviation points in many languages ("Jan.", "So.").
void ReadDateNames(const icu::Locale& locale, LocaleInfo& info) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return;
  int32_t count = 0;
  const icu::UnicodeString* strings = symbols.getAmPmStrings(count);
  info.amDesignator = Designator(strings, count, 0, info.amDesignator);
  info.pmDesignator = Designator(strings, count, 1, info.pmDesignator);
  using Symbols = icu::DateFormatSymbols;
  strings = symbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
  CopyNames(strings, count, 0, info.monthNames);
  strings = symbols.getMonths(count, Symbols::STANDALONE, Symbols::ABBREVIATED);
  CopyNames(strings, count, 0, info.shortMonthNames);
  strings = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
  CopyNames(strings, count, 1, info.dayNames);
  strings = symbols.getWeekdays(count, Symbols::STANDALONE, Symbols::ABBREVIATED);
  CopyNames(strings, count, 1, info.shortDayNames);
}

LocaleInfo ReadLocaleInfo(const icu::Locale& locale) {
  LocaleInfo info;
  ReadNumberSymbols(locale, info);
  info.cPoint = CPoint();
  info.listSeparator = info.decimalSeparator == u',' ? u';' : u',';
  const std::u16string datePattern = ShortPattern(locale, true);
  if (!datePattern.empty()) {
    info.dateSeparator = PatternSeparator(datePattern, info.dateSeparator);
    info.dateOrder = PatternDateOrder(datePattern);
  }
  info.timeSeparator = PatternSeparator(ShortPattern(locale, false), info.timeSeparator);
  ReadDateNames(locale, info);
  info.shortDateFormat = ShortDateFormat(info.dateOrder, info.dateSeparator);
  info.timeFormat = WithSeparator(u"H:mm:ss", u':', info.timeSeparator);
  return info;
}

// Folding ignores the locale, as the caseless comparison does.
int32_t FoldWithDefaultOptions(UChar* out, int32_t capacity, const UChar* text, int32_t length,
                               const char*, UErrorCode* status) {
  // Must use the same folding option as CompareIgnoringCase, or texts that compare equal could
  // fold differently.
  return u_strFoldCase(out, capacity, text, length, U_FOLD_CASE_DEFAULT, status);
}

// Full case mapping can change the length (ß upper-cases to SS): measure first, then map.
std::u16string MapCase(CaseMapper mapper, std::u16string_view text) {
  const auto length = static_cast<int32_t>(text.size());
  // Case mapping depends on the language: in Turkish, i upper-cases to a dotted capital. The
  // pointer refers to the current settings' own string.
  const char* locale = TheLocaleInfo().localeName.c_str();
  UErrorCode status = U_ZERO_ERROR;
  // With no room to write, ICU returns the length needed and reports a buffer overflow, which is
  // the expected answer here. "Straße" has 6 units and needs 7 as "STRASSE".
  const int32_t needed = mapper(nullptr, 0, text.data(), length, locale, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::u16string(text);
  std::u16string mapped(static_cast<std::size_t>(needed), u'\0');
  // ICU functions do nothing when handed a failed status, so the overflow must be cleared before
  // the second call.
  status = U_ZERO_ERROR;
  // The buffer has no spare unit for a terminator; ICU reports that as a warning, which U_FAILURE
  // lets pass.
  mapper(mapped.data(), needed, text.data(), length, locale, &status);
  if (U_FAILURE(status)) return std::u16string(text);
  return mapped;
}

}  // namespace

}  // namespace kavel
