/*
 * Turns a criterion value into an operator and a typed operand once, then tests cells against
 * them. The constructor does the parsing; Matches afterwards changes nothing, so one Criterion can
 * serve a whole range. Equality and inequality share Equals, and the four ordering operators go
 * through Orders, which is stricter about the cell's type.
 */
#include "functions/criteria.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/locale.h"
#include "engine/pools.h"
#include "engine/stack_ops.h"
#include "functions/wildcards.h"

namespace kavel {

Criterion::Criterion(const ValueCell& criterion) {
  switch (criterion.type) {
    case ValueType::Number:
    case ValueType::DateTime:
      operandClass_ = LookupClass::Number;
      number_ = criterion.Double();
      return;
    case ValueType::Logical:
      operandClass_ = LookupClass::Logical;
      number_ = criterion.Int32() != 0 ? 1 : 0;
      return;
    case ValueType::Text: break;
    // An empty cell or an error value as criterion ends here, before any operand is set.
    default: matchesNothing_ = true; return;
  }
  // Two-character operators first, so that ">=" is not read as ">" and "=".
  static constexpr std::array<std::pair<std::u16string_view, Operator>, 6> kOperators = {{
      {u"<=", Operator::LessOrEqual},
      {u">=", Operator::GreaterOrEqual},
      {u"<>", Operator::NotEqual},
      {u"<", Operator::Less},
      {u">", Operator::Greater},
      {u"=", Operator::Equal},
  }};
  std::u16string_view text = TextOf(criterion);
  // The first spelling that fits wins and is cut off: ">=10" leaves "10", which becomes the number
  // 10, while "b*" keeps operator None and its whole text.
  for (const auto& [spelling, op] : kOperators) {
    if (text.starts_with(spelling)) {
      operator_ = op;
      text.remove_prefix(spelling.size());
      break;
    }
  }
  ValueCell operand = ConvertText(text);
  switch (operand.type) {
    case ValueType::Number:
    case ValueType::DateTime:
      operandClass_ = LookupClass::Number;
      number_ = operand.Double();
      break;
    case ValueType::Logical:
      operandClass_ = LookupClass::Logical;
      number_ = operand.Int32() != 0 ? 1 : 0;
      break;
    default:
      // Taken from the remaining text, not from the converted cell, so "<>" alone gives class None
      // and then matches every cell that is not Empty.
      operandClass_ = text.empty() ? LookupClass::None : LookupClass::Text;
      text_ = FoldCase(text);
      wildcards_ = HasWildcards(text_);
      break;
  }
  ReleaseValue(operand);
}

bool Criterion::Matches(const ValueCell& cell) const {
  // Must come first: the untouched defaults, operator None and class None, would otherwise match
  // empty cells.
  if (matchesNothing_) return false;
  switch (operator_) {
    case Operator::None:
    case Operator::Equal: return Equals(cell);
    // A plain negation, so cells of another type match too: "<>5" accepts an empty cell.
    case Operator::NotEqual: return !Equals(cell);
    default: return Orders(cell);
  }
}

// An empty operand: without an operator empty cells and empty texts, with = only empty cells.
// A number also equals a text that reads as it, as in spreadsheets ("5" counts for 5).
bool Criterion::Equals(const ValueCell& cell) const {
  switch (operandClass_) {
    case LookupClass::None:
      return cell.type == ValueType::Empty ||
             (operator_ == Operator::None && cell.type == ValueType::Text && TextOf(cell).empty());
    case LookupClass::Number: {
      if (cell.IsNumeric()) return cell.Double() == number_;
      if (cell.type != ValueType::Text) return false;
      // The converted cell is ours to release, hence the result is stored before returning.
      ValueCell read = ConvertText(TextOf(cell));
      const bool equal = read.IsNumeric() && read.Double() == number_;
      ReleaseValue(read);
      return equal;
    }
    case LookupClass::Logical:
      return cell.type == ValueType::Logical && (cell.Int32() != 0 ? 1 : 0) == number_;
    case LookupClass::Text: {
      if (cell.type != ValueType::Text) return false;
      const std::u16string folded = FoldCase(TextOf(cell));
      return wildcards_ ? WildcardMatches(text_, folded) : folded == text_;
    }
  }
  return false;
}

// <, <=, >, >= compare only cells of the operand's class.
bool Criterion::Orders(const ValueCell& cell) const {
  // An ordering operator without an operand, such as ">=", matches no cell.
  if (LookupClassOf(cell) != operandClass_ || operandClass_ == LookupClass::None) return false;
  int order = 0;
  if (operandClass_ == LookupClass::Text) {
    // Compares folded code units, so "10" sorts before "9" as text, and wildcard characters stand
    // for themselves.
    order = FoldCase(TextOf(cell)).compare(text_);
  } else {
    const double value = cell.type == ValueType::Logical ? (cell.Int32() != 0 ? 1 : 0) : cell.Double();
    order = value < number_ ? -1 : (value > number_ ? 1 : 0);
  }
  switch (operator_) {
    case Operator::Less: return order < 0;
    case Operator::LessOrEqual: return order <= 0;
    case Operator::Greater: return order > 0;
    case Operator::GreaterOrEqual: return order >= 0;
    default: return false;
  }
}

}  // namespace kavel
