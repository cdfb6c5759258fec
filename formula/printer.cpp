// The formula printer: reads a compiled block backwards and rebuilds the formula text by the
// compiler's precedence levels, right operand first.
#include "formula/printer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "engine/conversion.h"
#include "engine/datetime.h"
#include "engine/literals.h"
#include "engine/locale.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "engine/variables.h"
#include "formula/compiler.h"
#include "functions/catalogue.h"

namespace kavel {

namespace {

constexpr std::size_t kIndexCapacity = 500;
constexpr std::size_t kOutputCapacity = 999;

// Text placed from the end towards the start. After the first text that does not fit, nothing
// is placed.
class OutputArea {
 public:
  void Prepend(std::u16string_view text) {
    if (overflowed_) return;
    if (text.size() > start_) {
      overflowed_ = true;
      return;
    }
    start_ -= text.size();
    std::ranges::copy(text, chars_.begin() + static_cast<std::ptrdiff_t>(start_));
  }
  std::u16string_view Text() const { return {chars_.data() + start_, kOutputCapacity - start_}; }
  bool Overflowed() const { return overflowed_; }

 private:
  std::array<char16_t, kOutputCapacity> chars_{};
  std::size_t start_ = kOutputCapacity;
  bool overflowed_ = false;
};

class Printer {
 public:
  Printer(std::span<const std::uint8_t> code, const VariableText& variableText)
      : code_(code), variableText_(variableText) {}
  PrintedText Print(std::u16string_view lead);

 private:
  bool IndexInstructions();
  void Fetch();
  const std::uint8_t* Operand() const { return code_.data() + offsets_[current_ - 1] + 1; }
  bool AtJump() const { return opcode_ == OpJump || opcode_ == OpJumpIfFalse; }

  // A whole expression (the formula, an argument, what parentheses hold) is no operand.
  void Expression() {
    const bool outer = operand_;
    operand_ = false;
    BinaryLevel(0);
    operand_ = outer;
  }
  // What print prints is the operand of an operator.
  template <class Print>
  void AsOperand(Print print) {
    const bool outer = std::exchange(operand_, true);
    print();
    operand_ = outer;
  }
  void BinaryLevel(std::size_t level);
  void Percent();
  void Unary();
  void Primary();
  void Call();

  std::span<const std::uint8_t> code_;
  const VariableText& variableText_;
  std::array<std::uint16_t, kIndexCapacity> offsets_{};
  std::size_t indexed_ = 0;
  std::size_t current_ = 0;  // 1 + the index of the current instruction; 0 before the first
  std::uint8_t opcode_ = OpEnd;
  bool operand_ = false;
  OutputArea output_;
};

// Whole numbers divided (or subtracted) in a chain, with the locale's date separator as the
// operator, would read back as a date literal: 10/4/6 is a date. A space after the operator
// that precedes "digits, separator" keeps the chain a chain.
bool ReadsAsDateAfter(std::u16string_view operatorText, std::u16string_view following) {
  const char16_t separator = TheLocaleInfo().dateSeparator;
  if (operatorText.size() != 1 || operatorText[0] != separator) return false;
  const auto digitsEnd =
      std::ranges::find_if_not(following, [](char16_t c) { return c >= u'0' && c <= u'9'; });
  return digitsEnd != following.begin() && digitsEnd != following.end() && *digitsEnd == separator;
}

// A date literal reads back as the same date: two-digit years where they expand to the year
// itself, four digits for every other year and for dates before 1900 (which the display leaves
// out). A time of day alone needs no date.
std::u16string DateTimeLiteral(double serial) {
  const std::optional<CalendarFields> fields = SerialToCalendar(serial);
  const bool timeOfDay = serial >= 0 && serial < 1;
  if (!fields || timeOfDay || ExpandYear(fields->year % 100) == fields->year) {
    return FormatDateTime(serial);
  }
  return FormatDateTime(serial, YearDigits::Full);
}

std::u16string_view FunctionName(std::uint16_t function) {
  return function < FunctionCatalogue().size() ? FunctionCatalogue()[function].name : u"!!Err";
}

// A variable index past the list is a reference to nothing.
std::u16string_view VariableName(std::uint16_t index) {
  const VariableEntries& variables = CurrentVariables().entries;
  return index < variables.size() ? std::u16string_view(variables[index].name) : u"!!Ref";
}

}  // namespace

PrintedText PrintFormula(const FormulaRecord& record) {
  if (record.code == -1) return {u"="};
  return Printer(Codes().Code(record.code), {}).Print(u"=");
}

PrintedText PrintExpression(std::span<const std::uint8_t> code, const VariableText& variableText) {
  return Printer(code, variableText).Print({});
}

namespace {

PrintedText Printer::Print(std::u16string_view lead) {
  if (!IndexInstructions()) return {{}, true};
  current_ = indexed_ + 1;
  Fetch();
  Expression();
  output_.Prepend(lead);
  return {std::u16string(output_.Text()), output_.Overflowed()};
}

// Records the offset of every instruction before OpEnd; false when there are too many.
bool Printer::IndexInstructions() {
  bool fits = true;
  ForEachInstruction(code_, [this, &fits](std::size_t at, std::uint8_t op) {
    if (op == OpEnd) return true;
    fits = indexed_ < kIndexCapacity;
    if (fits) offsets_[indexed_++] = static_cast<std::uint16_t>(at);
    return fits;
  });
  return fits;
}

// Moves to the previous instruction; before the first one the opcode is OpEnd, which no
// printing step takes for its own.
void Printer::Fetch() {
  if (current_ > 0) --current_;
  opcode_ = current_ > 0 ? code_[offsets_[current_ - 1]] : std::uint8_t{OpEnd};
}

void Printer::BinaryLevel(std::size_t level) {
  const auto operand = [&] {
    if (level + 1 < kBinaryLevels.size())
      BinaryLevel(level + 1);
    else
      Percent();
  };
  const std::span<const BinaryOperator> operators = kBinaryLevels[level];
  bool applied = false;
  for (auto found = std::ranges::find(operators, opcode_, &BinaryOperator::opcode);
       found != operators.end();
       found = std::ranges::find(operators, opcode_, &BinaryOperator::opcode)) {
    Fetch();
    AsOperand(operand);
    if (ReadsAsDateAfter(found->text, output_.Text())) output_.Prepend(u" ");
    output_.Prepend(found->text);
    applied = true;
  }
  if (applied) AsOperand(operand);
  else operand();
}

void Printer::Percent() {
  if (opcode_ != OpPercent) return Unary();
  while (opcode_ == OpPercent) {
    Fetch();
    output_.Prepend(u"%");
  }
  AsOperand([this] { Unary(); });
}

void Printer::Unary() {
  if (opcode_ != OpPlus && opcode_ != OpNeg) return Primary();
  const std::u16string_view sign = opcode_ == OpPlus ? u"+" : u"-";
  Fetch();
  AsOperand([this] { Unary(); });
  output_.Prepend(sign);
}

void Printer::Primary() {
  switch (opcode_) {
    case OpNumber:
      output_.Prepend(FormatNumber(ReadDouble(Operand())));
      break;
    case OpDateTime:
      output_.Prepend(DateTimeLiteral(ReadDouble(Operand())));
      break;
    case OpLogical:
      output_.Prepend(*Operand() != 0 ? u"true" : u"false");
      break;
    case OpError:
      output_.Prepend(ErrorDisplayText(ReadU16(Operand())));
      break;
    case OpText:
      output_.Prepend(TextLiteral(Strings().Text(ReadS32(Operand()))));
      break;
    case OpVariable:
      if (variableText_) output_.Prepend(variableText_(ReadU16(Operand()), operand_));
      else output_.Prepend(VariableName(ReadU16(Operand())));
      break;
    case OpEmpty:
      break;
    case OpBadSheetCellRef:
    case OpBadSheetRangeRef:
    case OpBadCellRef:
    case OpBadRangeRef:
      output_.Prepend(u"!!Ref");
      break;
    case OpParen:
      Fetch();
      output_.Prepend(u")");
      Expression();
      output_.Prepend(u"(");
      return;
    case OpCall:
      return Call();
    default:
      output_.Prepend(u"!!Err");
      return;
  }
  Fetch();
}

// The arguments are printed last first; the jumps of a compiled If are stepped over.
void Printer::Call() {
  const CallOperand call = ReadCall(Operand());
  int count = call.count;
  Fetch();
  if (AtJump()) Fetch();
  output_.Prepend(u")");
  if (count != 0) {
    Expression();
    --count;
  }
  const char16_t separator = TheLocaleInfo().listSeparator;
  for (; count != 0; --count) {
    output_.Prepend({&separator, 1});
    if (AtJump()) Fetch();
    Expression();
  }
  output_.Prepend(u"(");
  output_.Prepend(FunctionName(call.function));
}

}  // namespace

std::u16string TextLiteral(std::u16string_view text) {
  std::u16string quoted = u"\"";
  for (const char16_t c : text) {
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  return quoted + u'"';
}

}  // namespace kavel
