// A criterion of Countif, Sumif and the database functions: a value, which a cell matches when
// it equals it, or a text such as ">=10", "<>a" or "b*": an operator (=, <>, <, <=, >, >=, or
// none for =) and an operand, read as a number, date/time or logical value in the regional
// settings where it reads as one and a text otherwise.
#pragma once

#include <string>

#include "engine/line_index.h"
#include "engine/value_cell.h"

namespace kavel {

class Criterion {
 public:
  // An Empty criterion (an empty field) matches nothing.
  explicit Criterion(const ValueCell& criterion);
  bool Matches(const ValueCell& cell) const;

 private:
  enum class Operator { None, Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

  bool Equals(const ValueCell& cell) const;
  bool Orders(const ValueCell& cell) const;

  Operator operator_ = Operator::None;
  // Of the operand: Number (numbers and dates), Text, Logical; None for an empty operand.
  LookupClass operandClass_ = LookupClass::None;
  double number_ = 0;  // a number, or a logical value as 1 or 0
  std::u16string text_;  // case-folded
  bool wildcards_ = false;
  bool matchesNothing_ = false;
};

}  // namespace kavel
