// Why a field shows what it shows: its formula, the formula with the values it read, and the
// same for every computed field it reads, as a tree down to the inputs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kavel {

class Field;

// The most lines an explanation holds; the rest are counted.
inline constexpr std::size_t kExplanationLines = 200;

// A line of the tree: depth 0 is the field explained, the lines under a line are one deeper.
struct ExplanationLine {
  int depth = 0;
  std::u16string text;
};

struct Explanation {
  std::vector<ExplanationLine> lines;
  std::size_t linesLeft = 0;  // the lines past the bound, counted but not made
};

// The field's explanation from the values it and the fields it reads hold now, as the last
// recalculation left them. A computed field gives its formula ("payment = Pmt(rate/12,n,amount)"),
// the formula with every name replaced by the value it read ("= Pmt(0.05/12,360,200000)") and its
// value; under the field explained, the result of each function call in its formula and, for an
// error value, the formula where that error first arose ("!!Div0 from ratio = a/b with b = 0").
// Under those come the fields the formula reads, each explained once: a field met again refers
// back ("(see above)"), one that reads itself through others shows the cycle, an input its value.
Explanation Explain(const Field& field, std::size_t lineLimit = kExplanationLines);

// "… 12 more lines"
std::u16string MoreLinesText(std::size_t linesLeft);
// The lines indented by two spaces a level, each ending with a line break, then the count of
// those left out.
std::u16string ExplanationText(const Explanation& explanation);

}  // namespace kavel
