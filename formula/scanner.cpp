// The formula scanner: tokens, name resolution and text literals; numbers and dates/times are
// read as engine/literals reads them.
#include "formula/scanner.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "engine/error_slot.h"
#include "engine/literals.h"
#include "engine/locale.h"
#include "engine/variables.h"
#include "functions/catalogue.h"

namespace kavel {

namespace {

constexpr std::u16string_view kOperatorCharacters = u"+-*/()&=!^%><";

constexpr std::array<std::u16string_view, 10> kKeywords = {
    u"if", u"then", u"else", u"end", u"while", u"do", u"elsif", u"for", u"to", u"step"};

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool StartsName(char16_t c) {
  return c == u'_' || c == u'\'' || c == u'[' || IsLetter(c);
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return CompareIgnoringCase(a, b) == 0;
}

}  // namespace

bool IsOperatorCharacter(char16_t c) {
  return c != u'\0' && kOperatorCharacters.find(c) != std::u16string_view::npos;
}

void FormulaScanner::Begin(std::u16string_view text, std::size_t start) {
  source_ = text;
  position_ = start;
  tokenStart_ = start;
  kind_ = TokenKind::Operator;
}

std::int32_t FormulaScanner::Next() {
  if (kind_ == TokenKind::End)
    Fail(Message::UnexpectedEnd, position_);
  else
    ReadToken();
  return TheErrorSlot().code;
}

void FormulaScanner::ReadToken() {
  position_ = SkipSpaces(source_, position_);
  tokenStart_ = position_;
  const char16_t c = Current();
  const LocaleInfo& locale = TheLocaleInfo();
  if (c == u'!' && At(position_ + 1) == u'!') {
    ReadErrorLiteral();
  } else if (IsOperatorCharacter(c)) {
    ReadOperator();
  } else if (StartsName(c)) {
    ReadName();
  } else if (IsAsciiDigit(c) || c == locale.decimalSeparator) {
    ReadNumberOrDateTime();
  } else if (c == u'"') {
    ReadTextLiteral();
  } else if (c == locale.listSeparator) {
    kind_ = TokenKind::ListSeparator;
    ++position_;
  } else if (c == u'\0') {
    kind_ = TokenKind::End;
  } else {
    Fail(Message::UnexpectedCharacter, tokenStart_);
  }
}

void FormulaScanner::Fail(Message message, std::size_t at) {
  SetErrorAt(message, static_cast<std::int32_t>(at));
  kind_ = TokenKind::End;
}

// !!NA and !!Ref, any letter case; every other word after the two marks is refused.
void FormulaScanner::ReadErrorLiteral() {
  const std::u16string_view word = NameCharactersFrom(position_ + 2);
  if (EqualIgnoringCase(word, u"NA")) {
    errorCode_ = ErrNA;
  } else if (EqualIgnoringCase(word, u"Ref")) {
    errorCode_ = ErrRef;
  } else {
    Fail(Message::UnexpectedCharacter, tokenStart_);
    return;
  }
  kind_ = TokenKind::ErrorLiteral;
  position_ += 2 + word.size();
}

void FormulaScanner::ReadOperator() {
  const char16_t c = Current();
  const char16_t following = At(position_ + 1);
  kind_ = TokenKind::Operator;
  operator_ = static_cast<Operator>(kOperatorCharacters.find(c));
  ++position_;
  if (c == u'>' && following == u'=') {
    operator_ = Operator::GreaterEqual;
  } else if (c == u'<' && following == u'=') {
    operator_ = Operator::LessEqual;
  } else if (c == u'<' && following == u'>') {
    operator_ = Operator::NotEqual;
  } else {
    return;
  }
  ++position_;
}

// An apostrophe or bracket starts an empty name, which matches nothing (not even a variable
// with an empty name); the scanner still moves past that character.
void FormulaScanner::ReadName() {
  const std::u16string_view name = NameCharactersFrom(tokenStart_);
  if (name.empty()) {
    kind_ = TokenKind::UnmatchedName;
    ++position_;
    return;
  }
  position_ += name.size();
  ResolveName(name);
}

// true and false first. A name followed by "(" is a call: the catalogue, then the refused
// keywords and the variables, as before. Any other name is the calculator's variable when there
// is one, so that a field named rate, sum or if can be read; only then a function (whose missing
// "(" is the error) or a keyword. A name that resolved to a function or keyword without "(" never
// compiled, so no formula that compiled before reads differently now.
void FormulaScanner::ResolveName(std::u16string_view name) {
  if (const std::optional<bool> truth = LogicalWord(name)) {
    kind_ = TokenKind::Logical;
    truth_ = *truth;
    return;
  }
  const bool call = At(SkipSpaces(source_, position_)) == u'(';
  if (!call && ResolveVariable(name)) return;
  if (const std::optional<FunctionNumber> function = FindFunction(name)) {
    kind_ = TokenKind::FunctionName;
    index_ = *function;
    return;
  }
  for (std::size_t k = 0; k < kKeywords.size(); ++k) {
    if (EqualIgnoringCase(name, kKeywords[k])) {
      kind_ = TokenKind::Keyword;
      keyword_ = static_cast<Keyword>(k);
      return;
    }
  }
  if (call && ResolveVariable(name)) return;
  kind_ = TokenKind::UnmatchedName;
}

bool FormulaScanner::ResolveVariable(std::u16string_view name) {
  // Compiled code names a variable with 16 bits: entries past that cannot be reached.
  const std::int32_t variable = CurrentVariables().entries.Find(name);
  if (variable < 0 || variable >= 0x10000) return false;
  kind_ = TokenKind::Variable;
  index_ = static_cast<std::uint16_t>(variable);
  return true;
}

void FormulaScanner::ReadNumberOrDateTime() {
  const NumberLiteral literal = ReadNumberLiteral(source_, tokenStart_);
  if (literal.error) return Fail(*literal.error, tokenStart_);
  kind_ = literal.kind == NumberLiteral::Kind::Number ? TokenKind::Number : TokenKind::DateTime;
  number_ = literal.value;
  position_ = literal.end;
}

// A doubled quote inside stands for one quote. Any length is kept.
void FormulaScanner::ReadTextLiteral() {
  text_.clear();
  std::size_t at = position_ + 1;
  while (true) {
    const char16_t c = At(at);
    if (c == u'\0') {
      Fail(Message::UnterminatedString, tokenStart_);
      return;
    }
    if (c == u'"') {
      if (At(at + 1) != u'"') break;
      ++at;
    }
    text_ += c;
    ++at;
  }
  kind_ = TokenKind::Text;
  position_ = at + 1;
}

std::u16string_view FormulaScanner::NameCharactersFrom(std::size_t at) const {
  at = std::min(at, source_.size());
  std::size_t end = at;
  while (end < source_.size() && IsNameCharacter(source_[end])) ++end;
  return source_.substr(at, end - at);
}

}  // namespace kavel
