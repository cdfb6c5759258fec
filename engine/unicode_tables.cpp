// The text services of engine/unicode_tables.h over the generated tables.
#include "engine/unicode_tables.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace kavel::tables {

namespace {

// Both ends are inclusive. InRanges needs a table sorted by first, with no overlaps.
struct CodeRange {
  char32_t first;
  char32_t last;
};

// Sorted by from, for the binary search in MapSimple.
struct SimpleMapping {
  char16_t from;
  char16_t to;
};

// Only the first length units of to are part of the result. Tables are sorted by from, as FindFull
// needs.
struct FullMapping {
  char32_t from;
  std::uint8_t length;
  char16_t to[3];
};

#include "engine/unicode_tables.inc"

constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char16_t kFinalSigma = 0x3C2;

bool InRanges(std::span<const CodeRange> ranges, char32_t c) {
  // Finds the first range that starts after c, so only the one before it can hold c. With ranges
  // 10 to 20 and 30 to 40, 25 lands on the second, and the first ends too early.
  const auto range = std::upper_bound(ranges.begin(), ranges.end(), c,
                                      [](char32_t value, const CodeRange& r) { return value < r.first; });
  return range != ranges.begin() && c <= std::prev(range)->last;
}

// A unit without a mapping comes back unchanged.
char16_t MapSimple(std::span<const SimpleMapping> mappings, char16_t c) {
  const auto mapping = std::lower_bound(mappings.begin(), mappings.end(), c,
                                        [](const SimpleMapping& m, char16_t value) { return m.from < value; });
  return mapping != mappings.end() && mapping->from == c ? mapping->to : c;
}

// The result points into the table, or is null when c has no mapping.
const FullMapping* FindFull(std::span<const FullMapping> mappings, char32_t c) {
  const auto mapping = std::lower_bound(mappings.begin(), mappings.end(), c,
                                        [](const FullMapping& m, char32_t value) { return m.from < value; });
  return mapping != mappings.end() && mapping->from == c ? &*mapping : nullptr;
}

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point starting at `at` and its length in code units; an unpaired surrogate stands
// for itself.
char32_t CodePointAt(std::u16string_view text, std::size_t at, std::size_t& length) {
  if (IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
    length = 2;
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600.
    return 0x10000 + ((char32_t{text[at]} - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  }
  length = 1;
  return text[at];
}

// The code point ending just before `end`, and where it starts.
char32_t CodePointBefore(std::u16string_view text, std::size_t end, std::size_t& start) {
  if (end >= 2 && IsLowSurrogate(text[end - 1]) && IsHighSurrogate(text[end - 2])) {
    start = end - 2;
  } else {
    start = end - 1;
  }
  std::size_t length = 0;
  return CodePointAt(text, start, length);
}

// Whether the nearest code point that is not case-ignorable, searching from `at` in the
// direction given, is cased.
bool CasedLetterBeside(std::u16string_view text, std::size_t at, bool forward) {
  while (forward ? at < text.size() : at > 0) {
    std::size_t length = 0;
    std::size_t start = at;
    const char32_t c = forward ? CodePointAt(text, at, length) : CodePointBefore(text, at, start);
    // The ignorable test comes first, so a code point in both tables is skipped and the search
    // goes on.
    if (!InRanges(kCaseIgnorableRanges, c)) return InRanges(kCasedRanges, c);
    at = forward ? at + length : start;
  }
  // Reaching the edge of the text counts as having no cased letter on that side.
  return false;
}

// A capital sigma at the end of a word: after a cased letter and not before one.
bool IsFinalSigma(std::u16string_view text, std::size_t at, std::size_t length) {
  // The sigma in alpha-sigma is final; a sigma alone, or one between two alphas, is not.
  return CasedLetterBeside(text, at, false) && !CasedLetterBeside(text, at + length, true);
}

// A full mapping lists only the code points it maps otherwise than the simple one does, which
// keeps most of the Basic Multilingual Plane out of it.
std::u16string MapFull(std::span<const FullMapping> mappings,
                       std::span<const SimpleMapping> simple, std::u16string_view text,
                       bool finalSigma) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const char32_t c = CodePointAt(text, at, length);
    if (finalSigma && c == kCapitalSigma && IsFinalSigma(text, at, length)) {
      out += kFinalSigma;
    } else if (const FullMapping* mapping = FindFull(mappings, c)) {
      out.append(mapping->to, mapping->length);
    } else if (length == 1) {
      out += MapSimple(simple, text[at]);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace

// These tests see one code unit, so a character stored as a surrogate pair cannot be classified as
// a whole.
bool IsSpace(char16_t c) {
  return InRanges(kSpaceRanges, c);
}
bool IsLetter(char16_t c) {
  return InRanges(kLetterRanges, c);
}
bool IsDigit(char16_t c) {
  return InRanges(kDigitRanges, c);
}

// One unit in, one unit out, so the length of a text is kept; ToLowerText and ToUpperText may
// change it.
char16_t ToLowerChar(char16_t c) {
  return MapSimple(kSimpleLower, c);
}
char16_t ToUpperChar(char16_t c) {
  return MapSimple(kSimpleUpper, c);
}

std::u16string ToLowerText(std::u16string_view text) {
  return MapFull(kFullLower, kSimpleLower, text, true);
}
std::u16string ToUpperText(std::u16string_view text) {
  return MapFull(kFullUpper, kSimpleUpper, text, false);
}
std::u16string FoldCase(std::u16string_view text) {
  return MapFull(kFullFold, kSimpleLower, text, false);
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // Folded texts are ordered by UTF-16 unit value, not by the rules of a language. The next line
  // reduces the result to -1, 0 or 1.
  const int order = FoldCase(a).compare(FoldCase(b));
  return (order > 0) - (order < 0);
}

}  // namespace kavel::tables
