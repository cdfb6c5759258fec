/*
 * Converts a LocaleInfo to lines of text and back. The ForEach helpers hand the character, text
 * and name-list fields to a visitor together with their names, so that writer and reader walk the
 * same fields; localeName and dateOrder are handled apart. The reader first collects the lines in
 * a map and then lets its visitors take fields out, so the order of the lines does not matter. A
 * visitor that returns false ends its walk, and the reader then gives no result rather than a
 * partly filled one.
 */
#include "engine/locale_data.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <span>

#include "engine/unicode_text.h"

namespace kavel {

namespace {

// Works byte by byte on UTF-8: the bytes of a multi-byte character are 0x80 or above, so none is
// mistaken for a backslash, tab or line break.
std::string Escaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string Unescaped(std::string_view value) {
  std::string out;
  for (std::size_t at = 0; at < value.size(); ++at) {
    // A backslash at the very end has nothing to escape and is kept, which also keeps the read of
    // the next byte in range.
    if (value[at] != '\\' || at + 1 == value.size()) {
      out += value[at];
      continue;
    }
    const char next = value[++at];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
  }
  return out;
}

// The fields as name and text, in one place for both directions.
template <typename Visit>
bool ForEachTextField(LocaleInfo& info, Visit visit) {
  return visit("amDesignator", info.amDesignator) && visit("pmDesignator", info.pmDesignator) &&
         visit("shortDateFormat", info.shortDateFormat) && visit("timeFormat", info.timeFormat);
}

// Each list is one value, its names separated by tabs (which the text escapes).
template <typename Visit>
bool ForEachNameList(LocaleInfo& info, Visit visit) {
  return visit("monthNames", std::span(info.monthNames)) &&
         visit("shortMonthNames", std::span(info.shortMonthNames)) &&
         visit("dayNames", std::span(info.dayNames)) &&
         visit("shortDayNames", std::span(info.shortDayNames));
}

std::string JoinedNames(std::span<const std::u16string> names) {
  std::string joined;
  for (const std::u16string& name : names) {
    if (!joined.empty()) joined += '\t';
    joined += ToUtf8(name);
  }
  return joined;
}

// Exactly as many names as the list holds.
bool SplitNames(std::string_view joined, std::span<std::u16string> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t tab = joined.find('\t');
    // A tab must follow each name but the last. For a list of three, "a, b" joined by one tab
    // fails at b, and four names fail at the third, where a tab is still found. Names before the
    // failure are already written, so the caller must drop the list.
    if ((tab == std::string_view::npos) != (i + 1 == names.size())) return false;
    names[i] = FromUtf8(joined.substr(0, tab));
    joined.remove_prefix(tab == std::string_view::npos ? joined.size() : tab + 1);
  }
  return true;
}

template <typename Visit>
bool ForEachCharacterField(LocaleInfo& info, Visit visit) {
  return visit("decimalSeparator", info.decimalSeparator) && visit("cPoint", info.cPoint) &&
         visit("listSeparator", info.listSeparator) &&
         visit("thousandsSeparator", info.thousandsSeparator) &&
         visit("dateSeparator", info.dateSeparator) && visit("timeSeparator", info.timeSeparator);
}

}  // namespace

std::string LocaleInfoToText(const LocaleInfo& info) {
  // The ForEach helpers take a mutable LocaleInfo because the reader fills one through them, so
  // the writer visits a copy.
  LocaleInfo fields = info;
  std::string text = "localeName=" + Escaped(info.localeName) + "\n";
  text += "dateOrder=" + std::to_string(info.dateOrder) + "\n";
  ForEachCharacterField(fields, [&text](const char* name, char16_t c) {
    text += std::string(name) + "=" + Escaped(ToUtf8(std::u16string_view(&c, 1))) + "\n";
    return true;
  });
  ForEachTextField(fields, [&text](const char* name, const std::u16string& value) {
    text += std::string(name) + "=" + Escaped(ToUtf8(value)) + "\n";
    return true;
  });
  ForEachNameList(fields, [&text](const char* name, std::span<std::u16string> names) {
    text += std::string(name) + "=" + Escaped(JoinedNames(names)) + "\n";
    return true;
  });
  return text;
}

std::optional<LocaleInfo> LocaleInfoFromText(std::string_view text) {
  std::map<std::string, std::string, std::less<>> remaining;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\t\n"), text.size());
    const std::string_view line = text.substr(0, end);
    // Without a separator, end is already the size of the text, and removing more than the size is
    // undefined.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // Unescaping comes after the line is cut, so an escaped tab or line break cannot split its
    // value. A name that occurs twice keeps its last value.
    remaining[std::string(line.substr(0, equals))] = Unescaped(line.substr(equals + 1));
  }
  LocaleInfo info;
  // Each field is taken once; one left over is unknown.
  const auto field = [&remaining](const char* name, std::string& out) {
    const auto value = remaining.find(name);
    if (value == remaining.end()) return false;
    out = value->second;
    remaining.erase(value);
    return true;
  };
  std::string localeName;
  std::string dateOrder;
  if (!field("localeName", localeName) || !field("dateOrder", dateOrder)) return std::nullopt;
  info.localeName = localeName;
  const auto [end, error] =
      std::from_chars(dateOrder.data(), dateOrder.data() + dateOrder.size(), info.dateOrder);
  // from_chars stops at the first character it cannot use, so "1x" would pass as 1 without the
  // check of the end.
  if (error != std::errc{} || end != dateOrder.data() + dateOrder.size()) return std::nullopt;
  const bool characters = ForEachCharacterField(info, [&field](const char* name, char16_t& c) {
    std::string value;
    if (!field(name, value)) return false;
    const std::u16string converted = FromUtf8(value);
    // Counts UTF-16 units: an empty value fails, and so does a character that needs a surrogate
    // pair.
    if (converted.size() != 1) return false;
    c = converted[0];
    return true;
  });
  const bool texts = ForEachTextField(info, [&field](const char* name, std::u16string& out) {
    std::string value;
    if (!field(name, value)) return false;
    out = FromUtf8(value);
    return true;
  });
  const bool names =
      ForEachNameList(info, [&field](const char* name, std::span<std::u16string> out) {
        std::string value;
        return field(name, value) && SplitNames(value, out);
      });
  if (!characters || !texts || !names || !remaining.empty()) return std::nullopt;
  return info;
}

}  // namespace kavel
