// Explain: a walk over the fields a formula reads, deepest first, with a stack of its own rather
// than recursion, so a chain of any length is explained; past the bound, lines are only counted.
#include "document/explanation.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "document/calculator.h"
#include "document/code_verifier.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "engine/interpreter.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "formula/expression_tree.h"
#include "formula/printer.h"
#include "formula/value_text.h"

namespace kavel {
namespace {

// A long text value is shown by its beginning: the lines are for reading.
constexpr std::size_t kShownValueUnits = 80;
constexpr std::u16string_view kEllipsis = u"\u2026";
constexpr std::u16string_view kArrow = u" \u2192 ";

std::u16string Decimal(std::size_t number) {
  const std::string digits = std::to_string(number);
  return {digits.begin(), digits.end()};
}

bool SameError(const ValueCell& a, const ValueCell& b) {
  return a.type == ValueType::Error && b.type == ValueType::Error && a.Int32() == b.Int32();
}

// The value the code computes now, run as a formula of its own: the variables it reads give
// their results of the last recalculation. The caller releases the copy.
ValueCell RunExpression(std::span<const std::uint8_t> code) {
  std::vector<std::uint8_t> block(code.begin(), code.end());
  block.push_back(OpEnd);
  // The block holds a reference to each text its literals name, as every block does.
  for (const std::size_t operand : TextLiteralOperands(block)) {
    Strings().AddRef(ReadS32(block.data() + operand));
  }
  ValueCell formula;
  formula.SetRecord(NewFormulaRecord(Codes().Add(block)));
  RunFormula(*formula.Record());
  ValueCell result;
  CopyValue(formula.Record()->result, result);
  ReleaseValue(formula);
  return result;
}

// The value as shown (its display text unless given), a text in quotes so that it reads as
// one inside a formula, the empty value named.
std::u16string ValueText(const ValueCell& value, std::u16string shown) {
  if (value.type == ValueType::Empty) return u"(empty)";
  if (shown.empty()) shown = ValueToText(value).text;
  if (shown.size() > kShownValueUnits) shown.replace(kShownValueUnits, shown.npos, kEllipsis);
  return value.type == ValueType::Text ? TextLiteral(shown) : shown;
}

// Where an error value first arose: in the expression of a field's formula whose operands hold
// no such error, or in an input that holds it.
struct ErrorOrigin {
  std::int32_t variable = -1;
  const Expression* expression = nullptr;  // none for an input, or code that is no tree
  std::vector<Expression> tree;            // of the variable's formula
};

struct Frame {
  std::int32_t variable;
  int depth;
  std::vector<std::uint16_t> reads;
  std::size_t next = 0;
};

class Explainer {
 public:
  Explainer(const Form& form, std::size_t lineLimit);
  Explanation Run(const Field& field);

 private:
  enum class Walk : std::uint8_t { NotMet, Open, Explained };

  template <class MakeText>
  void Emit(int depth, MakeText make);

  void Enter(std::int32_t variable, int depth, bool top, std::vector<Frame>& frames);
  void EmitOwnLines(std::int32_t variable, int depth, bool top, bool readsNames);
  void EmitCalls(std::span<const std::uint8_t> code, int depth);
  void EmitRead(std::uint16_t read, int depth);
  // "ratio = a/b"
  std::u16string FormulaLine(std::int32_t variable) const;

  ErrorOrigin TraceError(std::int32_t variable);
  std::u16string OriginText(const ErrorOrigin& origin, const ValueCell& error);
  ValueCell ValueOf(std::span<const std::uint8_t> code, const Expression& expression);

  // The variables the code reads, each once, in the order the formula names them.
  std::vector<std::uint16_t> Reads(std::span<const std::uint8_t> code);
  std::span<const std::uint8_t> CodeOfVariable(std::int32_t variable) const;
  bool IsFormula(std::int32_t variable) const {
    return variables_[variable].value.type == ValueType::Formula;
  }
  const ValueCell& Shown(std::int32_t variable) const { return ShownValue(variables_[variable]); }
  std::u16string ShownText(std::int32_t variable) const;
  std::u16string NamesWithValues(std::span<const std::uint16_t> reads) const;
  std::u16string Note(std::int32_t variable) const;

  const VariableEntries& variables_;
  std::vector<const Field*> fieldOf_;  // by variable index: the first field bound to it
  std::vector<Walk> walk_;
  std::vector<std::int32_t> path_;  // the fields being explained, the outermost first
  std::vector<std::uint32_t> seenInReads_;  // by variable: the Reads call that last met it
  std::uint32_t readsCalls_ = 0;
  std::size_t lineLimit_;
  Explanation out_;
};

Explainer::Explainer(const Form& form, std::size_t lineLimit)
    : variables_(form.calculator.variables.entries),
      fieldOf_(variables_.size(), nullptr),
      walk_(variables_.size(), Walk::NotMet),
      seenInReads_(variables_.size(), 0),
      lineLimit_(lineLimit) {
  for (auto field = form.fields.rbegin(); field != form.fields.rend(); ++field) {
    const std::int32_t index = (*field)->variableIndex;
    if ((*field)->BoundVariable() != nullptr) fieldOf_[static_cast<std::size_t>(index)] = field->get();
  }
}

Explanation Explainer::Run(const Field& field) {
  const std::int32_t top = field.BoundVariable() != nullptr ? field.variableIndex : -1;
  if (top < 0) {
    Emit(0, [&] { return field.title + u" = " + field.DisplayText(); });
    return std::move(out_);
  }
  if (!IsFormula(top)) {
    EmitRead(static_cast<std::uint16_t>(top), 0);
    return std::move(out_);
  }
  std::vector<Frame> frames;
  Enter(top, 0, true, frames);
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.reads.size()) {
      walk_[frame.variable] = Walk::Explained;
      path_.pop_back();
      frames.pop_back();
      continue;
    }
    const std::uint16_t read = frame.reads[frame.next++];
    const int depth = frame.depth + 1;
    if (IsFormula(read) && walk_[read] == Walk::NotMet) Enter(read, depth, false, frames);
    else EmitRead(read, depth);
  }
  return std::move(out_);
}

template <class MakeText>
void Explainer::Emit(int depth, MakeText make) {
  if (out_.lines.size() < lineLimit_) out_.lines.push_back({depth, make()});
  else ++out_.linesLeft;
}

void Explainer::Enter(std::int32_t variable, int depth, bool top, std::vector<Frame>& frames) {
  std::vector<std::uint16_t> reads = Reads(CodeOfVariable(variable));
  EmitOwnLines(variable, depth, top, !reads.empty());
  walk_[variable] = Walk::Open;
  path_.push_back(variable);
  frames.push_back({variable, depth, std::move(reads)});
}

// The formula, the formula with the values it read, the value; for the field explained also
// where an error value came from and what each call gave.
void Explainer::EmitOwnLines(std::int32_t variable, int depth, bool top, bool readsNames) {
  const std::span<const std::uint8_t> code = CodeOfVariable(variable);
  Emit(depth, [&] { return FormulaLine(variable); });
  if (readsNames) {
    Emit(depth + 1, [&] {
      // A negative value read as an operand in parentheses: 5-(-3), (-3)^2.
      const PrintedText shown = PrintExpression(code, [this](std::uint16_t read, bool operand) {
        std::u16string text = ShownText(read);
        return operand && text.starts_with(u'-') ? u"(" + text + u")" : text;
      });
      std::u16string line = u"= ";
      if (shown.cut) line += kEllipsis;
      return line += shown.text;
    });
  }
  Emit(depth + 1, [&] { return u"= " + ShownText(variable); });
  if (!top) return;
  if (Shown(variable).type == ValueType::Error) {
    Emit(depth + 1, [&] { return OriginText(TraceError(variable), Shown(variable)); });
  }
  EmitCalls(code, depth + 1);
}

// Each call but the whole formula, outer calls before the calls in their arguments.
void Explainer::EmitCalls(std::span<const std::uint8_t> code, int depth) {
  const std::vector<Expression> tree = ExpressionTree(code);
  std::vector<const Expression*> calls;
  for (std::size_t i = 0; i + 1 < tree.size(); ++i) {
    if (tree[i].opcode == OpCall) calls.push_back(&tree[i]);
  }
  std::ranges::sort(calls, [](const Expression* a, const Expression* b) {
    return a->begin != b->begin ? a->begin < b->begin : a->end > b->end;
  });
  for (const Expression* call : calls) {
    Emit(depth, [&] {
      ValueCell value = RunExpression(ExpressionCode(code, *call));
      std::u16string text = PrintExpression(ExpressionCode(code, *call)).text + u" = " + ValueText(value, {});
      ReleaseValue(value);
      return text;
    });
  }
}

// A field the formula reads: an input with its value, or a computed field already explained
// (above, or open further up, which makes a cycle).
void Explainer::EmitRead(std::uint16_t read, int depth) {
  Emit(depth, [&] {
    std::u16string text = variables_[read].name + u" = " + ShownText(read) + u" (";
    if (IsFormula(read) && walk_[read] == Walk::Open) {
      text += u"circular: ";
      const auto from = std::ranges::find(path_, static_cast<std::int32_t>(read));
      for (auto on = from; on != path_.end(); ++on) (text += variables_[*on].name) += kArrow;
      return text + variables_[read].name + u")";
    }
    return text + (IsFormula(read) ? u"see above" : Note(read)) + u")";
  });
}

// Follows the error down the expressions that hold it, into the fields they read, to the first
// expression whose operands hold no such error. Each field is entered once, so a cycle ends it.
ErrorOrigin Explainer::TraceError(std::int32_t variable) {
  const ValueCell error = Shown(variable);
  std::vector<bool> entered(variables_.size(), false);
  ErrorOrigin origin;
  for (std::int32_t at = variable; at >= 0;) {
    entered[at] = true;
    origin = {at, nullptr, {}};
    if (!IsFormula(at)) return origin;
    const std::span<const std::uint8_t> code = CodeOfVariable(at);
    origin.tree = ExpressionTree(code);
    if (origin.tree.empty()) return origin;
    const Expression* expression = &origin.tree.back();
    at = -1;
    while (expression != nullptr) {
      origin.expression = expression;
      if (expression->opcode == OpVariable) {
        const std::uint16_t read = ReadU16(code.data() + expression->begin + 1);
        if (read < variables_.size() && !entered[read] && SameError(Shown(read), error)) at = read;
        break;
      }
      const Expression* holding = nullptr;
      for (const std::size_t operand : expression->operands) {
        ValueCell value = ValueOf(code, origin.tree[operand]);
        const bool same = SameError(value, error);
        ReleaseValue(value);
        if (same) {
          holding = &origin.tree[operand];
          break;
        }
      }
      expression = holding;
    }
  }
  return origin;
}

// "!!Div0 from ratio = a/b with b = 0": the field, its formula and the values of the names in
// the expression where the error arose; a division by zero names its divisor's.
std::u16string Explainer::OriginText(const ErrorOrigin& origin, const ValueCell& error) {
  std::u16string text = ValueToText(error).text + u" from ";
  const Variable& variable = variables_[origin.variable];
  if (!IsFormula(origin.variable)) return text + variable.name + u" (" + Note(origin.variable) + u")";
  text += FormulaLine(origin.variable);
  if (origin.expression == nullptr) return text;
  const std::span<const std::uint8_t> code = CodeOfVariable(origin.variable);
  const Expression* named = origin.expression;
  if (named->opcode == OpDiv && error.Int32() == ErrDiv0) named = &origin.tree[named->operands.back()];
  const std::vector<std::uint16_t> reads = Reads(ExpressionCode(code, *named));
  if (reads.empty()) return text;
  return text + u" with " + NamesWithValues(reads);
}

// A cut formula keeps its right-hand end, without the "=".
std::u16string Explainer::FormulaLine(std::int32_t variable) const {
  const PrintedText formula = PrintFormula(*variables_[variable].value.Record());
  const std::u16string_view text =
      formula.cut ? std::u16string_view(formula.text) : std::u16string_view(formula.text).substr(1);
  std::u16string line = variables_[variable].name + u" = ";
  if (formula.cut) line += kEllipsis;
  return line += text;
}

ValueCell Explainer::ValueOf(std::span<const std::uint8_t> code, const Expression& expression) {
  if (expression.opcode == OpVariable) {
    const std::uint16_t read = ReadU16(code.data() + expression.begin + 1);
    ValueCell copy;
    if (read < variables_.size()) CopyValue(Shown(read), copy);
    return copy;
  }
  return RunExpression(ExpressionCode(code, expression));
}

std::vector<std::uint16_t> Explainer::Reads(std::span<const std::uint8_t> code) {
  std::vector<std::uint16_t> reads;
  ++readsCalls_;
  ForEachInstruction(code, [&](std::size_t at, std::uint8_t op) {
    if (op != OpVariable) return;
    const std::uint16_t read = ReadU16(code.data() + at + 1);
    if (read >= variables_.size() || seenInReads_[read] == readsCalls_) return;
    seenInReads_[read] = readsCalls_;
    reads.push_back(read);
  });
  return reads;
}

std::span<const std::uint8_t> Explainer::CodeOfVariable(std::int32_t variable) const {
  const FormulaRecord& record = *variables_[variable].value.Record();
  if (record.code == -1) return {};
  return Codes().Code(record.code);
}

// The value as its field shows values, in the field's format; a combobox its value, not the
// item's text.
std::u16string Explainer::ShownText(std::int32_t variable) const {
  const Field* field = fieldOf_[variable];
  const ValueCell& value = Shown(variable);
  return ValueText(value, field != nullptr ? FieldValueText(*field, value) : std::u16string());
}

std::u16string Explainer::NamesWithValues(std::span<const std::uint16_t> reads) const {
  std::u16string text;
  for (const std::uint16_t read : reads) {
    if (!text.empty()) text += u", ";
    text += variables_[read].name + u" = " + ShownText(read);
  }
  return text;
}

// What holds a value that no formula computes.
std::u16string Explainer::Note(std::int32_t variable) const {
  const Field* field = fieldOf_[variable];
  if (field == nullptr) return u"no field";
  std::u16string note;
  VisitField(
      *field, [&](const InputField&) { note = u"input"; },
      [&](const ComboField& combo) {
        note = u"chosen";
        const std::u16string item = combo.DisplayText();
        if (item != ValueToText(Shown(variable)).text) note += u": " + item;
      },
      [&](const ComputedField&) { note = u"no formula"; },
      [&](const TableField&) { note = u"table"; });
  return note;
}

}  // namespace

Explanation Explain(const Field& field, std::size_t lineLimit) {
  return Explainer(field.form, lineLimit).Run(field);
}

std::u16string MoreLinesText(std::size_t linesLeft) {
  return std::u16string(kEllipsis) + u" " + Decimal(linesLeft) +
         (linesLeft == 1 ? u" more line" : u" more lines");
}

std::u16string ExplanationText(const Explanation& explanation) {
  std::u16string text;
  for (const ExplanationLine& line : explanation.lines) {
    text.append(static_cast<std::size_t>(line.depth) * 2, u' ');
    text += line.text;
    text += u'\n';
  }
  if (explanation.linesLeft > 0) text += MoreLinesText(explanation.linesLeft) + u'\n';
  return text;
}

}  // namespace kavel
