// Did-you-mean and the readings of date and time literals, for the messages of every front end.
#include "formula/hints.h"

#include <algorithm>
#include <limits>

#include "engine/literals.h"
#include "engine/locale.h"
#include "engine/variables.h"
#include "formula/compiler.h"
#include "functions/catalogue.h"

namespace kavel {
namespace {

// The bound for long names; ClosestNames lowers it for short ones.
constexpr std::size_t kMostEdits = 3;
constexpr std::size_t kMostSuggestions = 3;

// Edits that turn a into b, a swap of two neighbours counting as one (a typing slip).
std::size_t EditDistance(std::u16string_view a, std::u16string_view b) {
  // d[i][j] holds the edits between the first i characters of a and the first j of b. Row 0 and
  // column 0 are pure insertions and deletions, so the tables need one more row and column than
  // the texts have characters.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
      // Two crossed neighbours cost one edit on top of what precedes both: for "amuont" and
      // "amount", d[4][4] becomes d[2][2] + 1 = 1, where two replacements would make it 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Returns at itself when no digit stands there, so callers detect an empty number by comparing the
// two offsets.
std::size_t DigitsEnd(std::u16string_view text, std::size_t at) {
  while (at < text.size() && IsAsciiDigit(text[at])) ++at;
  return at;
}

std::u16string_view TrimmedRight(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The error a hint is about is set aside while the hint's scan runs on a clear slot, and put back
// after it, whatever the scan reported.
class KeptErrorSlot {
 public:
  // The copy is taken in the initializer, before the body clears the slot; the other order would
  // keep an empty error.
  KeptErrorSlot() : kept_(TheErrorSlot()) { ClearError(); }
  ~KeptErrorSlot() { TheErrorSlot() = kept_; }
  KeptErrorSlot(const KeptErrorSlot&) = delete;
  KeptErrorSlot& operator=(const KeptErrorSlot&) = delete;

 private:
  ErrorSlot kept_;
};

// The operand after a literal that ends with the date separator, as the user wrote it, or "…"
// when it is more than one token.
std::u16string_view OperandAfter(std::u16string_view text, std::size_t at) {
  FormulaScanner scanner;
  // The scan starts right behind the literal, so the divisor is read as a token of its own and not
  // as part of the date.
  scanner.Begin(text, at);
  scanner.Next();
  switch (scanner.Kind()) {
    case TokenKind::Number:
    case TokenKind::Variable:
    case TokenKind::UnmatchedName:
    case TokenKind::Logical: {
      const auto start = static_cast<std::size_t>(scanner.TokenStart());
      return text.substr(start, static_cast<std::size_t>(scanner.Position()) - start);
    }
    default:
      // A parenthesis or a function name, for instance, opens an operand longer than one token.
      return u"…";
  }
}

// "5/100/ is read as a date; write 5 / 100 / freq or (5/100)/freq" for the literal from start to
// end; where the date separator is no operator, or a time follows, only how it was read. A
// typed value writes its divisions as formulas (prefix "=").
std::u16string LiteralHint(std::u16string_view text, std::size_t start, std::size_t end,
                           std::u16string_view prefix) {
  const LocaleInfo& locale = TheLocaleInfo();
  // Trailing spaces must go before the offsets are compared: with one left on, "10/4/6 " would
  // have text after its third number and pass for a date and time.
  const std::u16string_view literal = TrimmedRight(text.substr(start, end - start));
  const std::size_t firstEnd = DigitsEnd(literal, 0);
  // Digits alone hold no separator, and the next line needs a character at firstEnd.
  if (firstEnd == literal.size()) return {};
  const char16_t after = literal[firstEnd];
  if (after == locale.timeSeparator) return std::u16string(literal) + u" is read as a time of day";
  if (after != locale.dateSeparator) return {};
  const std::size_t secondEnd = DigitsEnd(literal, firstEnd + 1);
  // The minimum keeps the offset inside a literal of two numbers such as "5/100", where secondEnd
  // is already the end.
  const std::size_t thirdEnd = DigitsEnd(literal, std::min(secondEnd + 1, literal.size()));
  // Anything left after the third number is taken for a time.
  if (thirdEnd < literal.size()) return std::u16string(literal) + u" is read as a date and time";
  std::u16string hint = std::u16string(literal) + u" is read as a date";
  // A literal without a character after its second number holds one division at most, so no
  // grouping is offered for it.
  if (!IsOperatorCharacter(locale.dateSeparator) || secondEnd >= literal.size()) return hint;
  const char16_t separator = locale.dateSeparator;
  const std::u16string first(literal.substr(0, firstEnd));
  const std::u16string second(literal.substr(firstEnd + 1, secondEnd - firstEnd - 1));
  // "10/4/6" has secondEnd 4 and thirdEnd 6, so the third operand is its own "6". "5/100/" has
  // secondEnd 5 and thirdEnd 6, leaving no digits, so the operand is taken from the text behind
  // the literal.
  const std::u16string third(thirdEnd > secondEnd + 1
                                 ? literal.substr(secondEnd + 1, thirdEnd - secondEnd - 1)
                                 : OperandAfter(text, start + literal.size()));
  const std::u16string spaced = u" " + std::u16string(1, separator) + u" ";
  hint += u"; write ";
  hint += std::u16string(prefix) + first + spaced + second + spaced + third;
  // The prefix is repeated because each alternative is a complete entry by itself.
  hint += u" or " + std::u16string(prefix) + u"(" + first + separator + second + u")" + separator +
          third;
  return hint;
}

std::u16string HintOfToken(std::u16string_view text, const FormulaToken& token) {
  if (token.kind != TokenKind::DateTime) return {};
  return LiteralHint(text, token.start, token.start + token.text.size(), u"");
}

std::vector<std::u16string> VariableNames() {
  std::vector<std::u16string> names;
  for (const Variable& variable : CurrentVariables().entries) {
    if (!variable.orphaned) names.push_back(variable.name);
  }
  return names;
}

std::vector<std::u16string> FunctionNames() {
  std::vector<std::u16string> names;
  const auto catalogue = FunctionCatalogue();
  // The place in the catalogue is the function's number, so the loop counts instead of iterating
  // over the entries.
  for (std::size_t number = 0; number < catalogue.size(); ++number) {
    if (IsEvaluated(static_cast<FunctionNumber>(number)))
      names.emplace_back(catalogue[number].name);
  }
  return names;
}

// An unknown name followed by "(" was meant as a function, any other as a field.
std::u16string UnknownNameHint(std::u16string_view text, const FormulaToken& name) {
  // Spaces before the parenthesis are passed over, so "summ (" still counts as a call.
  const std::size_t after = SkipSpaces(text, name.start + name.text.size());
  const bool call = after < text.size() && text[after] == u'(';
  return DidYouMean(name.text, call ? FunctionNames() : VariableNames());
}

}  // namespace

std::vector<std::u16string> ClosestNames(std::u16string_view name,
                                         std::span<const std::u16string> candidates) {
  const std::u16string folded = FoldCase(name);
  // Half the length, rounded up: one edit for 1 or 2 characters, two for 3 or 4, three from 5 on.
  // An empty name allows none and so gets no suggestion.
  const std::size_t most = std::min(kMostEdits, (folded.size() + 1) / 2);
  std::size_t best = std::numeric_limits<std::size_t>::max();
  std::vector<std::u16string> closest;
  for (const std::u16string& candidate : candidates) {
    const std::size_t distance = EditDistance(folded, FoldCase(candidate));
    // Distance 0 is the same name up to letter case, which would be no help as a suggestion.
    if (distance == 0 || distance > most || distance > best) continue;
    // A closer candidate discards the farther ones: distances 2, 1, 1 leave the second and third.
    if (distance < best) closest.clear();
    best = distance;
    // A full list does not end the loop, since a later candidate may still be closer and start the
    // list anew.
    if (closest.size() < kMostSuggestions &&
        std::ranges::find(closest, candidate) == closest.end()) {
      closest.push_back(candidate);
    }
  }
  return closest;
}

std::u16string DidYouMean(std::u16string_view name, std::span<const std::u16string> candidates) {
  return DidYouMeanText(ClosestNames(name, candidates));
}

std::u16string DidYouMeanText(std::span<const std::u16string> closest) {
  if (closest.empty()) return {};
  std::u16string text = u"Did you mean ";
  for (std::size_t i = 0; i < closest.size(); ++i) {
    // Three names join as "a, b or c", two as "a or b".
    if (i > 0) text += i + 1 == closest.size() ? u" or " : u", ";
    text += closest[i];
  }
  return text + u"?";
}

ErrorSite SiteOf(std::u16string_view text, std::size_t position) {
  const KeptErrorSlot kept;
  ErrorSite site;
  FormulaScanner scanner;
  // The scan skips a leading "=" by its offset, not by cutting the text, so token starts stay
  // comparable with position.
  scanner.Begin(text, text.starts_with(u'=') ? 1 : 0);
  for (;;) {
    scanner.Next();
    const auto start = static_cast<std::size_t>(scanner.TokenStart());
    const FormulaToken token{
        text.substr(start, static_cast<std::size_t>(scanner.Position()) - start), scanner.Kind(),
        start};
    // Stops at the first token starting at or after position; one that starts earlier but reaches
    // over it becomes the one before.
    if (scanner.Kind() == TokenKind::End || start >= position) {
      site.at = token;
      // A refused token has no extent, so the character at position stands in for it. At the end
      // of the text it stays empty.
      if (token.text.empty() && position < text.size()) site.at.text = text.substr(position, 1);
      return site;
    }
    site.before = token;
  }
}

std::u16string CompileErrorHint(std::u16string_view text, const ErrorSlot& error) {
  const auto position = static_cast<std::size_t>(std::max(error.position, 0));
  if (error.code == static_cast<std::int32_t>(Message::InvalidDateTime)) {
    if (position >= text.size()) return {};
    const KeptErrorSlot kept;
    // Read directly instead of through SiteOf, which would give just the first character of a
    // literal the scanner refuses.
    const std::size_t end = ReadNumberLiteral(text, position).end;
    return end > position ? LiteralHint(text, position, end, u"") : std::u16string();
  }
  const ErrorSite site = SiteOf(text, position);
  if (error.code == static_cast<std::int32_t>(Message::UnknownName) &&
      site.at.kind == TokenKind::UnmatchedName) {
    return UnknownNameHint(text, site.at);
  }
  // The token at the error goes first. In "5/100/ freq", with "/" as date separator, the literal
  // takes both slashes and the error falls on freq, so the hint comes from the token before.
  if (std::u16string hint = HintOfToken(text, site.at); !hint.empty()) return hint;
  return HintOfToken(text, site.before);
}

std::optional<FunctionNumber> FunctionAt(std::u16string_view text, std::size_t position) {
  const KeptErrorSlot kept;
  FormulaScanner scanner;
  scanner.Begin(text, text.starts_with(u'=') ? 1 : 0);
  // A scan error ends the search, but names before it are still found.
  while (scanner.Next() == 0 && scanner.Kind() != TokenKind::End) {
    if (static_cast<std::size_t>(scanner.TokenStart()) > position) break;
    // The upper bound is inclusive so that a cursor just behind the name still finds it.
    if (scanner.Kind() == TokenKind::FunctionName &&
        position <= static_cast<std::size_t>(scanner.Position())) {
      return scanner.Index();
    }
  }
  return std::nullopt;
}

std::u16string TypedInputHint(std::u16string_view typed, bool formula, const ErrorSlot& error) {
  // Other messages carry no position in the formula text to build a hint on.
  if (formula) return IsCompileMessage(error.code) ? CompileErrorHint(typed, error) : u"";
  if (error.code == static_cast<std::int32_t>(Message::InvalidDateTime))
    return DateValueHint(typed);
  return {};
}

std::u16string DateValueHint(std::u16string_view typed) {
  const KeptErrorSlot kept;
  if (typed.starts_with(u'=')) {
    FormulaScanner scanner;
    scanner.Begin(typed, 1);
    while (scanner.Next() == 0 && scanner.Kind() != TokenKind::End) {
      // The first date or time literal decides the hint; later ones are not looked at.
      if (scanner.Kind() != TokenKind::DateTime) continue;
      const auto start = static_cast<std::size_t>(scanner.TokenStart());
      return LiteralHint(typed, start, static_cast<std::size_t>(scanner.Position()), u"");
    }
    return {};
  }
  const std::size_t start = SkipSpaces(typed, 0);
  if (start >= typed.size() || !IsAsciiDigit(typed[start])) return {};
  const NumberLiteral literal = ReadNumberLiteral(typed, start);
  // A literal that failed counts only when it failed as a date or time; one that was read counts
  // by its kind.
  const bool date = literal.error ? *literal.error == Message::InvalidDateTime
                                  : literal.kind == NumberLiteral::Kind::DateTime;
  // The typed text is no formula yet, so the rewritten divisions get "=": "5/100/2" suggests "=5 /
  // 100 / 2" or "=(5/100)/2".
  return date ? LiteralHint(typed, start, literal.end, u"=") : std::u16string();
}

}  // namespace kavel
