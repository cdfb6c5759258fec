// Compiling number format codes: the code is split into its sections, each section into tokens,
// and each section's tokens into the pieces that formatting walks.
#include "engine/number_format_code.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "engine/locale.h"

namespace kavel {

namespace {

// Turns the text of a format code into a CompiledFormat, or into one error with its position in
// the code. CompileFormatCode drives the passes: SplitSections cuts up the whole code, then for
// one section after another Tokenize reads the tokens and TextSection, or CompileSection through
// NumberSection or DateTimeSection, builds the pieces. Later passes rely on what earlier ones
// refused, so their order matters: Tokenize looks for a closing quote without testing the result,
// and the section builders skip token kinds that cannot reach them. A failure travels up as the
// Failure alternative of each pass's variant.
constexpr std::size_t kMaxSections = 4;

// A kind says how a character was read, not yet what it does: a Comma gets its role in RoleOfComma
// and an m its meaning in MeansMinutes, since both depend on the tokens around them.
enum class TokenKind : std::uint8_t {
  Literal,
  Placeholder,  // 0 # ?
  Point,
  Comma,
  Percent,
  Exponent,  // E+ E- e+ e-
  At,
  General,
  DateCode,  // a run of one of y m d h s
  AmPm,
};

// One flat record serves all kinds; a field that a kind does not use keeps its default.
struct Token {
  TokenKind kind = TokenKind::Literal;
  std::size_t position = 0;  // in the whole code
  char16_t letter = 0;       // a placeholder's character, a date code's letter, E or e
  int count = 1;             // a date code's run length
  bool exponentSigned = false;
  // A quoted or escaped / leaves this false, so FindNumberLayout refuses 0/0 as a fraction but
  // takes 0"/"0.
  bool slash = false;  // a literal written as a bare /
  std::u16string text;  // a literal's text
};

// The message is a view and must outlive the failure, as string literals do; CompileFormatCode
// copies it into the FormatCodeError.
struct Failure {
  std::size_t position;
  std::u16string_view message;
};

using Tokens = std::vector<Token>;

// The section's text, where it starts in the code and the tokens read from it.
struct SectionText {
  // A view into the caller's code, valid only while that code is; tokens copy the text they keep.
  std::u16string_view text;
  // Added to each index in the section so that errors point into the whole code: in "0;0x" the x
  // has index 1 in a section starting at 2 and is reported at 3.
  std::size_t start = 0;
};

// Folds A to Z only, so codes are matched the same way in any locale; other characters come back
// unchanged.
char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[i]) != Lower(word[i])) return false;
  }
  return true;
}

bool IsColourName(std::u16string_view name) {
  constexpr std::array<std::u16string_view, 8> kColours = {
      u"black", u"blue", u"cyan", u"green", u"magenta", u"red", u"white", u"yellow"};
  for (std::u16string_view colour : kColours) {
    // Equal sizes turn the prefix test into a match of the whole name, so [Redder] is no colour.
    if (name.size() == colour.size() && StartsWithIgnoringCase(name, colour)) return true;
  }
  // Color1 to Color56
  if (!StartsWithIgnoringCase(name, u"color") || name.size() < 6 || name.size() > 7) return false;
  // The size test above has to come first: all_of holds for an empty range, so a bare [Color]
  // would pass here.
  return std::all_of(name.begin() + 5, name.end(),
                     [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool IsDateLetter(char16_t c) {
  c = Lower(c);
  return c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's';
}

// Splits at the semicolons that are not quoted, escaped or in brackets.
std::variant<std::vector<SectionText>, Failure> SplitSections(std::u16string_view code) {
  std::vector<SectionText> sections;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char16_t c = code[i];
    if (c == u'"') {
      const std::size_t close = code.find(u'"', i + 1);
      if (close == std::u16string_view::npos) {
        return Failure{i, u"The text in quotes has no closing quote"};
      }
      // Jumps to the closing quote, so a semicolon inside the quotes does not split; the loop's
      // ++i then steps past the quote.
      i = close;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      // The character after \, _ or * is passed over, which keeps \; inside its section. If the
      // code ends here the loop just ends, and the missing character is left for Tokenize to
      // report.
      ++i;
    } else if (c == u'[') {
      const std::size_t close = code.find(u']', i + 1);
      if (close == std::u16string_view::npos) return Failure{i, u"The [ has no closing ]"};
      i = close;
    } else if (c == u';') {
      // With three sections stored the fourth is being read, so this semicolon would open a fifth.
      if (sections.size() + 1 == kMaxSections) {
        return Failure{i, u"A format has at most four sections"};
      }
      sections.push_back({code.substr(start, i - start), start});
      start = i + 1;
    }
  }
  // Runs even when nothing follows the last semicolon: "0;" gives two sections, the second one
  // empty.
  sections.push_back({code.substr(start), start});
  return sections;
}

// The characters of a section as tokens; letters that are no code must be quoted.
std::variant<Tokens, Failure> Tokenize(const SectionText& section) {
  Tokens tokens;
  const std::u16string_view s = section.text;
  const auto literal = [&tokens](std::size_t at, std::u16string text) {
    Token token;
    token.position = at;
    token.text = std::move(text);
    tokens.push_back(std::move(token));
  };
  // The pointer returned lets the caller fill in further fields at once; the next token added may
  // move the vector's elements and leave it dangling.
  const auto add = [&tokens](TokenKind kind, std::size_t at, char16_t letter = 0) {
    Token token;
    token.kind = kind;
    token.position = at;
    token.letter = letter;
    tokens.push_back(std::move(token));
    return &tokens.back();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::size_t at = section.start + i;
    const char16_t c = s[i];
    const bool last = i + 1 == s.size();
    switch (c) {
      case u'"': {
        const std::size_t close = s.find(u'"', i + 1);  // found: the split checked
        // Everything between the quotes is taken as it stands, so a backslash in there is shown.
        literal(at, std::u16string(s.substr(i + 1, close - i - 1)));
        i = close;
        continue;
      }
      case u'\\':
        if (last) return Failure{at, u"A \\ must be followed by the character to show"};
        literal(at, std::u16string(1, s[++i]));
        continue;
      case u'_':
        // A space as wide as the next character: in text, a space.
        if (last) return Failure{at, u"A _ must be followed by a character"};
        literal(at, u" ");
        ++i;
        continue;
      case u'*':
        // Repeating a character to fill the cell's width has no width to fill in text.
        if (last) return Failure{at, u"A * must be followed by a character"};
        // Neither character leaves a token, so neither shows up in the compiled section.
        ++i;
        continue;
      case u'[': {
        const std::size_t close = s.find(u']', i + 1);
        if (!IsColourName(s.substr(i + 1, close - i - 1))) {
          return Failure{at, u"Only a colour such as [Red] can stand in brackets"};
        }
        i = close;  // text has no colour
        continue;
      }
      case u'0':
      case u'#':
      // Each placeholder is a token of its own, so ##0 makes three, whereas a run of date letters
      // makes one.
      case u'?': add(TokenKind::Placeholder, at, c); continue;
      case u'.': add(TokenKind::Point, at); continue;
      case u',': add(TokenKind::Comma, at); continue;
      case u'%': add(TokenKind::Percent, at); continue;
      case u'@': add(TokenKind::At, at); continue;
      default: break;
    }
    // Tried before the other letters, so unquoted text such as EUR fails with this message and not
    // with the one about double quotes.
    if ((c == u'E' || c == u'e')) {
      if (last || (s[i + 1] != u'+' && s[i + 1] != u'-')) {
        return Failure{at, u"An E must be followed by + or -"};
      }
      // The position and letter were taken before i moves, so the token keeps those of the E; i
      // ends on the sign, which gets no token of its own.
      add(TokenKind::Exponent, at, c)->exponentSigned = s[++i] == u'+';
    } else if (IsDateLetter(c)) {
      std::size_t end = i + 1;
      while (end < s.size() && Lower(s[end]) == Lower(c)) ++end;
      // The run ignores case and the letter is stored in lower case: Mm is an m with count 2.
      add(TokenKind::DateCode, at, Lower(c))->count = static_cast<int>(end - i);
      i = end - 1;
    } else if (StartsWithIgnoringCase(s.substr(i), u"General")) {
      add(TokenKind::General, at);
      // General has seven letters: six are skipped here and one by the loop's ++i. AM/PM likewise
      // takes four and one.
      i += 6;
    } else if (StartsWithIgnoringCase(s.substr(i), u"AM/PM")) {
      add(TokenKind::AmPm, at);
      i += 4;
    } else if (IsLetter(c) || (c >= u'1' && c <= u'9')) {
      return Failure{at, u"Letters and digits other than 0 must be put in double quotes"};
    } else {
      // What is left shows as itself without quotes: $, -, parentheses, a space and the like.
      literal(at, std::u16string(1, c));
      tokens.back().slash = c == u'/';
    }
  }
  return tokens;
}

// Text that follows a literal piece is joined to it, so a section never has two literal pieces
// side by side: "$(" is two tokens but one piece.
void AddLiteral(FormatSection& section, std::u16string_view text) {
  if (!section.pieces.empty() && section.pieces.back().kind == PieceKind::Literal) {
    section.pieces.back().literal += text;
    return;
  }
  FormatPiece piece;
  piece.literal = std::u16string(text);
  section.pieces.push_back(std::move(piece));
}

void AddPiece(FormatSection& section, PieceKind kind, int place = 0, char16_t placeholder = u'0') {
  FormatPiece piece;
  piece.kind = kind;
  piece.place = place;
  piece.placeholder = placeholder;
  section.pieces.push_back(std::move(piece));
}

bool Has(const Tokens& tokens, TokenKind kind) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [kind](const Token& token) { return token.kind == kind; });
}

// Goes by the order of the tokens, not of the kinds, so an error reported at the result points at
// the leftmost match. Null when there is none; otherwise the pointer is into the tokens and lives
// as long as they do.
const Token* FirstOf(const Tokens& tokens, std::initializer_list<TokenKind> kinds) {
  for (const Token& token : tokens) {
    if (std::find(kinds.begin(), kinds.end(), token.kind) != kinds.end()) return &token;
  }
  return nullptr;
}

// False past the end, so callers can look at the next token or walk a run without a bounds check.
bool Is(const Tokens& tokens, std::size_t index, TokenKind kind) {
  return index < tokens.size() && tokens[index].kind == kind;
}

// The text section shows literals and the text for each @.
std::variant<FormatSection, Failure> TextSection(const Tokens& tokens) {
  FormatSection section;
  section.kind = FormatSection::Kind::Text;
  for (const Token& token : tokens) {
    switch (token.kind) {
      case TokenKind::Literal: AddLiteral(section, token.text); break;
      // There is no number to act on here, so the point, comma and percent sign are plain text: no
      // locale separator and no scaling.
      case TokenKind::Point: AddLiteral(section, u"."); break;
      case TokenKind::Comma: AddLiteral(section, u","); break;
      case TokenKind::Percent: AddLiteral(section, u"%"); break;
      case TokenKind::At: AddPiece(section, PieceKind::Text); break;
      default: return Failure{token.position, u"The text section takes only @ and text"};
    }
  }
  return section;
}

// m and mm are minutes right after an hour or right before a second (literals between them
// aside), months otherwise; mmm and longer are always months.
bool MeansMinutes(const Tokens& tokens, std::size_t index) {
  if (tokens[index].count > 2) return false;
  // Only the nearest date code before the m counts: in h:mm the h makes it minutes, while in
  // yyyy-mm the y ends the search backwards.
  for (std::size_t i = index; i-- > 0;) {
    if (tokens[i].kind == TokenKind::DateCode) {
      if (tokens[i].letter == u'h') return true;
      break;
    }
  }
  for (std::size_t i = index + 1; i < tokens.size(); ++i) {
    // The nearest date code after the m decides: mm:ss gives minutes, mm/dd a month.
    if (tokens[i].kind == TokenKind::DateCode) return tokens[i].letter == u's';
  }
  return false;
}

// A date code as AppendCalendarField spells the field: yy or yyyy, M to MMMM, d to dddd, H or h
// (twelve-hour), m, s.
void AddDateField(FormatSection& section, const Tokens& tokens, std::size_t index,
                  bool twelveHour) {
  const Token& token = tokens[index];
  const int count = token.count;
  switch (token.letter) {
    case u'y': AddPiece(section, PieceKind::DateField, count <= 2 ? 2 : 4, u'y'); break;
    case u'd': AddPiece(section, PieceKind::DateField, std::min(count, 4), u'd'); break;
    case u'h':
      AddPiece(section, PieceKind::DateField, std::min(count, 2), twelveHour ? u'h' : u'H');
      break;
    case u's': AddPiece(section, PieceKind::DateField, std::min(count, 2), u's'); break;
    default:  // m
      if (MeansMinutes(tokens, index)) {
        // The count is 1 or 2 here, as MeansMinutes refuses longer runs, so it needs no clamping.
        AddPiece(section, PieceKind::DateField, count, u'm');
      } else if (count == 5) {
        // Exactly five letters ask for the initial; six or more fall to the next branch and show
        // the full name like mmmm.
        AddPiece(section, PieceKind::MonthInitial);
      } else {
        AddPiece(section, PieceKind::DateField, std::min(count, 4), u'M');
      }
  }
}

FormatSection DateTimeSection(const Tokens& tokens) {
  FormatSection section;
  section.kind = FormatSection::Kind::DateTime;
  // Looked for before the walk because AM/PM changes hours that stand before it: in h:mm AM/PM the
  // h is added first.
  const bool twelveHour = Has(tokens, TokenKind::AmPm);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    switch (token.kind) {
      case TokenKind::Literal: AddLiteral(section, token.text); break;
      case TokenKind::Point: AddLiteral(section, u"."); break;
      case TokenKind::Comma: AddLiteral(section, u","); break;
      case TokenKind::Percent: AddLiteral(section, u"%"); break;
      case TokenKind::DateCode: AddDateField(section, tokens, i, twelveHour); break;
      case TokenKind::AmPm: AddPiece(section, PieceKind::DateField, 2, u't'); break;
      default: break;  // CompileSection lets no number codes through
    }
  }
  return section;
}

// Where the parts of a number section are: indexes into its tokens.
struct NumberLayout {
  // npos means absent and is greater than any index, so without a point each i < point holds and
  // all digits count as integer digits. NumberSection and RoleOfComma compare indexes on that
  // basis.
  std::size_t point = std::string::npos;
  std::size_t exponent = std::string::npos;
  std::size_t exponentEnd = std::string::npos;  // after the exponent's placeholders
};

std::variant<NumberLayout, Failure> FindNumberLayout(const Tokens& tokens) {
  NumberLayout layout;
  bool placeholders = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    const bool inExponent = layout.exponent != std::string::npos;
    if (token.kind == TokenKind::Placeholder) {
      // The placeholders right after the E were claimed when it was met; a later one is cut off
      // from them by another token, as in 0E+0 0.
      if (inExponent && i >= layout.exponentEnd) {
        return Failure{token.position, u"Digit placeholders cannot follow the exponent"};
      }
      placeholders = true;
    } else if (token.kind == TokenKind::Point) {
      if (inExponent) return Failure{token.position, u"The exponent cannot have decimals"};
      if (layout.point != std::string::npos) {
        return Failure{token.position, u"A section has one decimal point only"};
      }
      layout.point = i;
    } else if (token.kind == TokenKind::Exponent) {
      if (inExponent) return Failure{token.position, u"A section has one exponent only"};
      if (!placeholders) {
        return Failure{token.position, u"Digit placeholders (0, # or ?) must come before E+ or E-"};
      }
      layout.exponent = i;
      layout.exponentEnd = i + 1;
      while (Is(tokens, layout.exponentEnd, TokenKind::Placeholder)) ++layout.exponentEnd;
      if (layout.exponentEnd == i + 1) {
        return Failure{token.position, u"Digit placeholders (0, # or ?) must follow E+ or E-"};
      }
    } else if (token.kind == TokenKind::Literal && token.slash && i > 0 &&
               Is(tokens, i - 1, TokenKind::Placeholder) &&
               Is(tokens, i + 1, TokenKind::Placeholder)) {
      return Failure{token.position, u"Fractions such as # ?/? are not supported"};
    }
  }
  return layout;
}

// A comma between placeholders before the point groups the digits; commas right after the
// last placeholder of the mantissa divide by a thousand each; any other comma is shown.
enum class CommaRole { Grouping, Divides, Shown };

// Both searches run to the ends of the run of commas, so each comma in it sees the same
// neighbours. In #,##0 the comma groups; in 0,, both divide; in 0,,0 the first groups and the
// second is shown.
CommaRole RoleOfComma(const Tokens& tokens, std::size_t index, const NumberLayout& layout) {
  std::size_t before = index;
  while (before > 0 && tokens[before - 1].kind == TokenKind::Comma) --before;
  const bool afterPlaceholder = before > 0 && tokens[before - 1].kind == TokenKind::Placeholder;
  if (!afterPlaceholder || index > layout.exponent) return CommaRole::Shown;
  std::size_t after = index + 1;
  while (Is(tokens, after, TokenKind::Comma)) ++after;
  const bool beforePoint = index < layout.point;
  if (Is(tokens, after, TokenKind::Placeholder)) {
    return beforePoint && before == index ? CommaRole::Grouping : CommaRole::Shown;
  }
  return CommaRole::Divides;
}

std::variant<FormatSection, Failure> NumberSection(const Tokens& tokens) {
  auto found = FindNumberLayout(tokens);
  if (auto* failure = std::get_if<Failure>(&found)) return *failure;
  const NumberLayout layout = std::get<NumberLayout>(found);
  FormatSection section;
  section.scientific = layout.exponent != std::string::npos;
  // Without an exponent, npos becomes the token count and the whole section is mantissa.
  const std::size_t mantissaEnd = std::min(layout.exponent, tokens.size());
  // The digits are counted before any piece is made, because integer places count down to the
  // units and the first one needs the total.
  for (std::size_t i = 0; i < mantissaEnd; ++i) {
    if (tokens[i].kind != TokenKind::Placeholder) continue;
    (i < layout.point ? section.integerDigits : section.decimals) += 1;
  }
  // Decremented before each use: #,##0 has four digits, which get the places 3, 2, 1 and 0.
  int integerPlace = section.integerDigits;
  int decimalPlace = 0;
  bool general = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    switch (token.kind) {
      case TokenKind::Literal: AddLiteral(section, token.text); break;
      case TokenKind::Placeholder:
        if (i < layout.point && i < layout.exponent) {
          AddPiece(section, PieceKind::IntegerDigit, --integerPlace, token.letter);
        } else if (i < layout.exponent) {
          AddPiece(section, PieceKind::FractionDigit, ++decimalPlace, token.letter);
          // Overwritten at each 0, so the last one stays: 0.0# gives 1, 0.#0 gives 2.
          if (token.letter == u'0') section.lastZeroDecimal = decimalPlace;
        } else if (token.letter == u'0') {
          // The exponent's placeholders make no pieces, as the Exponent piece stands for them all;
          // only zeros raise the least digit count, so E+00 gives 2.
          ++section.exponentDigits;  // one of the exponent's
        }
        break;
      case TokenKind::Point: AddPiece(section, PieceKind::DecimalPoint); break;
      case TokenKind::Comma:
        switch (RoleOfComma(tokens, i, layout)) {
          // A grouping comma makes no piece, only the flag, and has no effect in a scientific
          // section.
          case CommaRole::Grouping: section.grouped = !section.scientific; break;
          case CommaRole::Divides: section.scale -= 3; break;
          case CommaRole::Shown: AddLiteral(section, u","); break;
        }
        break;
      case TokenKind::Percent:
        ++section.percents;
        // Scales add up: 0.0% has scale 2 and shows 0.045 as 4.5%, while "0,," has scale -6 and
        // shows 5000000 as 5.
        section.scale += 2;
        AddLiteral(section, u"%");
        break;
      case TokenKind::Exponent:
        section.exponentSigned = token.exponentSigned;
        // Drops the default of 1 so that the zeros after the E are counted from none; the max
        // after the loop restores 1 for E+# and for sections without an exponent.
        section.exponentDigits = 0;
        AddPiece(section, PieceKind::Exponent, 0, token.letter);
        break;
      case TokenKind::General:
        general = true;
        AddPiece(section, PieceKind::General);
        break;
      default: break;  // neither @ nor date codes reach a number section
    }
  }
  section.exponentDigits = std::max(section.exponentDigits, 1);
  const bool digits = section.integerDigits + section.decimals > 0;
  // Checked after the loop because the digits may stand on either side of General. A lone point is
  // refused too.
  if (general && (digits || layout.point != std::string::npos)) {
    return Failure{FirstOf(tokens, {TokenKind::General})->position,
                   u"General cannot share a section with digit placeholders"};
  }
  return section;
}

std::variant<FormatSection, Failure> CompileSection(const Tokens& tokens) {
  const bool dated = Has(tokens, TokenKind::DateCode) || Has(tokens, TokenKind::AmPm);
  if (!dated) return NumberSection(tokens);
  if (FirstOf(tokens, {TokenKind::Placeholder, TokenKind::Exponent, TokenKind::General})) {
    // Reported at the date code, not at the placeholder, since the letter is often meant as text:
    // in "0 h" the h is selected, and quoting it makes the code compile.
    return Failure{FirstOf(tokens, {TokenKind::DateCode, TokenKind::AmPm})->position,
                   u"Date and time codes cannot share a section with digit placeholders: put "
                   u"text in double quotes"};
  }
  return DateTimeSection(tokens);
}

}  // namespace

std::variant<CompiledFormat, FormatCodeError> CompileFormatCode(std::u16string_view code) {
  const auto fail = [](const Failure& failure) {
    return FormatCodeError{failure.position, std::u16string(failure.message)};
  };
  CompiledFormat compiled;
  compiled.code = std::u16string(code);
  // Handled apart because the passes below would turn an empty code into a section without pieces,
  // which has nothing to show the number with.
  if (code.empty()) {
    FormatSection general;
    AddPiece(general, PieceKind::General);
    compiled.numberSections.push_back(std::move(general));
    return compiled;
  }
  auto split = SplitSections(code);
  if (auto* failure = std::get_if<Failure>(&split)) return fail(*failure);
  const auto& sections = std::get<std::vector<SectionText>>(split);
  // Sections are read and built one at a time, so the error returned is from the first section
  // that fails; errors from the split come before them all.
  for (std::size_t index = 0; index < sections.size(); ++index) {
    auto tokenized = Tokenize(sections[index]);
    if (auto* failure = std::get_if<Failure>(&tokenized)) return fail(*failure);
    const Tokens& tokens = std::get<Tokens>(tokenized);
    // The fourth section is for text; so is a lone section with an @.
    const bool forText =
        index == 3 || (sections.size() == 1 && Has(tokens, TokenKind::At));
    // Refused here so that CompileSection never meets an @, which its builders would drop without
    // a word.
    if (!forText && Has(tokens, TokenKind::At)) {
      return fail({FirstOf(tokens, {TokenKind::At})->position,
                   u"@ belongs in the fourth section, or alone in a format of one section"});
    }
    auto section = forText ? TextSection(tokens) : CompileSection(tokens);
    if (auto* failure = std::get_if<Failure>(&section)) return fail(*failure);
    if (forText) {
      compiled.textSection = std::move(std::get<FormatSection>(section));
    } else {
      // The position in this list is what tells positive, negative and zero apart, so empty
      // sections are kept: "0;;" gives three, the last two without pieces.
      compiled.numberSections.push_back(std::move(std::get<FormatSection>(section)));
    }
  }
  return compiled;
}

}  // namespace kavel
