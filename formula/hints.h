// What a message can add to say what to do: the names close to one that matched nothing, and how
// a date or time literal was read where a division may have been meant. The app's error box,
// the published page and the CLI show the same words.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error_slot.h"
#include "formula/scanner.h"
#include "functions/catalogue.h"

namespace kavel {

// The candidates closest to the name by edits (insert, delete, replace or swap two neighbours;
// letter case ignored), at most three edits and at most half the name's length: all at the
// smallest distance found, in the candidates' order, three at most.
std::vector<std::u16string> ClosestNames(std::u16string_view name,
                                         std::span<const std::u16string> candidates);
// "Did you mean amount?", "Did you mean amount or mount?"; empty when no candidate is close.
std::u16string DidYouMean(std::u16string_view name, std::span<const std::u16string> candidates);
// The same question about names already chosen; empty for none.
std::u16string DidYouMeanText(std::span<const std::u16string> closest);

// A token of a formula text as the scanner read it.
struct FormulaToken {
  std::u16string_view text;
  TokenKind kind = TokenKind::End;
  std::size_t start = 0;
};

// The token a compile stopped at, at `position`, and the one before it, read again as the
// compiler read them. A token the scanner refused is its first character (the bad one); at the
// end of the text the token's text is empty.
struct ErrorSite {
  FormulaToken before;
  FormulaToken at;
};
ErrorSite SiteOf(std::u16string_view text, std::size_t position);

// What the compile error pending for the formula text leaves to say, or an empty text: the
// names of the current variables close to an unknown name; how a date or time literal at the
// error, or just before it, was read.
std::u16string CompileErrorHint(std::u16string_view text, const ErrorSlot& error);

// What a message about typed input can add: CompileErrorHint for a formula; for a date or time
// that failed to read, how it was read.
std::u16string TypedInputHint(std::u16string_view typed, bool formula, const ErrorSlot& error);

// The catalogue function whose name the formula text holds at the position (the name's
// characters or just after them), as the compiler reads it: none for a variable or anything else.
std::optional<FunctionNumber> FunctionAt(std::u16string_view text, std::size_t position);

// How a typed text that reads as a date or time (valid or not), or a formula holding such a
// literal, was read; an empty text when it holds no such literal.
std::u16string DateValueHint(std::u16string_view typed);

}  // namespace kavel
