// The formula printer: reads a compiled block backwards and rebuilds the formula text by the
// compiler's precedence levels, right operand first.
#include "formula/printer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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
  // Places the text `fromEnd` characters before the end, moving what stands before that point
  // to the left: places already noted by their distance from the end stay right of it.
  void InsertAt(std::size_t fromEnd, std::u16string_view text) {
    if (overflowed_) return;
    if (text.size() > start_) {
      overflowed_ = true;
      return;
    }
    const auto first = chars_.begin() + static_cast<std::ptrdiff_t>(start_);
    const auto point = chars_.end() - static_cast<std::ptrdiff_t>(fromEnd);
    std::copy(first, point, first - static_cast<std::ptrdiff_t>(text.size()));
    start_ -= text.size();
    std::ranges::copy(text, point - static_cast<std::ptrdiff_t>(text.size()));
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
  void PrintNumber(double value);
  void PrependOperandText(const std::u16string& text);
  void Call();
  void SeparateDateLikeChains();

  // A whole number printed as digits alone, by its distance from the end of the text.
  struct WholeNumber {
    std::size_t fromEnd;
    std::size_t length;
  };

  std::span<const std::uint8_t> code_;
  const VariableText& variableText_;
  std::array<std::uint16_t, kIndexCapacity> offsets_{};
  std::size_t indexed_ = 0;
  std::size_t current_ = 0;  // 1 + the index of the current instruction; 0 before the first
  std::uint8_t opcode_ = OpEnd;
  bool operand_ = false;
  OutputArea output_;
  std::vector<WholeNumber> wholeNumbers_;  // right to left, as printed
};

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
  SeparateDateLikeChains();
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
      PrintNumber(ReadDouble(Operand()));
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
      if (variableText_) PrependOperandText(variableText_(ReadU16(Operand()), operand_));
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

void Printer::PrintNumber(double value) {
  PrependOperandText(FormatNumber(value));
}

// A variable's value written in its place reads back as a literal would: digits alone take part
// in the date-like chains as a number does.
void Printer::PrependOperandText(const std::u16string& text) {
  output_.Prepend(text);
  const bool digitsAlone =
      std::ranges::all_of(text, [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (digitsAlone && !output_.Overflowed()) {
    wholeNumbers_.push_back({output_.Text().size(), text.size()});
  }
}

// Whole numbers in a chain of the operator that is the locale's date separator read back as a
// date: 10/4/6, and 5/100/ before a name, are dates. Going left to right as the scanner reads,
// a space after the second number of "D/D/" keeps both from starting a date, and groups the
// pair as the operator does: 5/100 /freq, 10/4 /6/8. Where the second is no whole number of
// ours (a date literal: 5/1/2/06) the space goes after the first.
void Printer::SeparateDateLikeChains() {
  const char16_t separator = TheLocaleInfo().dateSeparator;
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (auto number = wholeNumbers_.rbegin(); number != wholeNumbers_.rend(); ++number) {
    const std::u16string_view text = output_.Text();
    const std::size_t end = text.size() - number->fromEnd + number->length;
    if (end >= text.size() || text[end] != separator) continue;
    std::size_t secondEnd = end + 1;
    while (secondEnd < text.size() && isDigit(text[secondEnd])) ++secondEnd;
    if (secondEnd == end + 1 || secondEnd >= text.size() || text[secondEnd] != separator) continue;
    const auto next = std::next(number);
    const bool secondIsOurs = next != wholeNumbers_.rend() &&
                              next->fromEnd == text.size() - (end + 1) &&
                              next->length == secondEnd - (end + 1);
    if (secondIsOurs) {
      output_.InsertAt(text.size() - secondEnd, u" ");
      number = next;
    } else {
      output_.InsertAt(text.size() - end, u" ");
    }
  }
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
