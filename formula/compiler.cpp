// The formula compiler: a recursive-descent parser that emits postfix bytecode as it reads, with
// If compiled to jumps so that one branch runs.
#include "formula/compiler.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include "engine/error_slot.h"
#include "engine/pools.h"
#include "functions/catalogue.h"

namespace kavel {

namespace {

// Deeper nesting of parentheses, calls and signs is "Formula is too complex": it bounds the
// parser's recursion, and such a formula could not be printed back anyway.
constexpr int kMaxNesting = 500;

constexpr std::size_t kCodeGrowth = 2048;

constexpr bool OperatorsTakeNoOperand() {
  for (const auto level : kBinaryLevels) {
    for (const BinaryOperator& op : level) {
      if (OperandLength(op.opcode) != 0) return false;
    }
  }
  return true;
}
static_assert(OperatorsTakeNoOperand());

class Compiler {
 public:
  Compiler() = default;
  Compiler(const Compiler&) = delete;
  Compiler& operator=(const Compiler&) = delete;
  ~Compiler();

  // The CodePool index of the new block, or nothing with the error in the ErrorSlot.
  std::optional<std::int32_t> Compile(std::u16string_view text);

 private:
  bool Failed() const { return ErrorPending(); }
  void Error(Message message) { SetErrorAt(message, scanner_.TokenStart()); }
  void Next() { scanner_.Next(); }

  void Expression();
  void BinaryLevel(std::size_t level);
  void Percent();
  void Unary();
  void Primary();
  void Literal();
  void Parenthesis();
  void FunctionCall();
  struct IfJumps;
  int Arguments(IfJumps* jumps);
  void EndIf(const IfJumps& jumps, int count);

  void EmitBytes(std::span<const std::uint8_t> bytes);
  template <Opcode op, class... Fields>
  void Emit(Fields... fields);
  void EmitOperator(Opcode op);
  template <Opcode op>
  std::size_t EmitJump();
  void PatchJump(std::size_t jumpAt, std::size_t target, int errorPosition);

  FormulaScanner scanner_;
  CodeBuffer code_;
  std::vector<std::int32_t> literalTexts_;  // released unless a block took them
  bool blockCreated_ = false;
  int depth_ = 0;
};

// The jumps of one If call, open until their targets are known.
struct Compiler::IfJumps {
  int callStart;  // a branch too long to jump over is reported here
  std::size_t condition = 0;
  std::size_t then = 0;
};

// The allocator's failure becomes a false return: the compiler reports it as error 15. Built
// without exceptions (WebAssembly), a size beyond the vector's reach is refused the same way and
// running out of memory ends the program, as every other allocation there does.
bool TryResize(std::vector<std::uint8_t>& data, std::size_t size) {
#if defined(__cpp_exceptions)
  try {
    data.resize(size);
    return true;
  } catch (const std::exception&) {
    return false;
  }
#else
  if (size > data.max_size()) return false;
  data.resize(size);
  return true;
#endif
}

// Counts one level of nesting for as long as it lives.
class NestingLevel {
 public:
  explicit NestingLevel(int& depth) : depth_(++depth) {}
  ~NestingLevel() { --depth_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  bool TooDeep() const { return depth_ > kMaxNesting; }

 private:
  int& depth_;
};

}  // namespace

bool IsCompileMessage(std::int32_t code) {
  switch (static_cast<Message>(code)) {
    case Message::UnexpectedEnd:
    case Message::UnexpectedCharacter:
    case Message::NumberOutOfBounds:
    case Message::UnexpectedToken:
    case Message::FewArguments:
    case Message::TooManyArguments:
    case Message::OpenParenMissing:
    case Message::CloseParenMissing:
    case Message::UnterminatedString:
    case Message::RedundantCloseParen:
    case Message::UnknownName:
    case Message::InvalidDateTime:
      return true;
    default:
      return false;
  }
}

bool CompileFormula(ValueCell& destination, const PositionBytes& position,
                    std::u16string_view text) {
  Compiler compiler;
  const std::optional<std::int32_t> block = compiler.Compile(text);
  if (!block) {
    destination = EmptyCell();
    return false;
  }
  FormulaRecord* record = NewFormulaRecord(*block);
  std::memcpy(record->position, position.data(), position.size());
  destination.SetRecord(record);
  return true;
}

bool CodeBuffer::Append(std::span<const std::uint8_t> bytes) {
  if (used_ + bytes.size() > data_.size() &&
      !TryResize(data_, data_.size() + std::max(kCodeGrowth, bytes.size()))) {
    data_ = {};
    used_ = 0;
    return false;
  }
  std::ranges::copy(bytes, data_.begin() + static_cast<std::ptrdiff_t>(used_));
  used_ += bytes.size();
  return true;
}

void CodeBuffer::Overwrite(std::size_t at, std::span<const std::uint8_t> bytes) {
  std::ranges::copy(bytes, data_.begin() + static_cast<std::ptrdiff_t>(at));
}

namespace {

Compiler::~Compiler() {
  if (blockCreated_) return;
  for (const std::int32_t text : literalTexts_) Strings().Release(text);
}

std::optional<std::int32_t> Compiler::Compile(std::u16string_view text) {
  scanner_.Begin(text, text.starts_with(u'=') ? 1 : 0);
  Next();
  if (Failed()) return std::nullopt;
  if (scanner_.Kind() == TokenKind::End) {
    Emit<OpEmpty>();
  } else {
    Expression();
    if (!Failed() && scanner_.Kind() != TokenKind::End) Error(Message::UnexpectedToken);
  }
  Emit<OpEnd>();
  if (Failed()) return std::nullopt;
  blockCreated_ = true;
  return Codes().Add(code_.Bytes());
}

void Compiler::Expression() {
  const NestingLevel level(depth_);
  if (level.TooDeep()) Error(Message::FormulaTooComplex);
  if (!Failed()) BinaryLevel(0);
}

// operand { operator operand }: left-associative, each operator emitted after its operands.
void Compiler::BinaryLevel(std::size_t level) {
  const auto operand = [&] {
    if (level + 1 < kBinaryLevels.size())
      BinaryLevel(level + 1);
    else
      Percent();
  };
  operand();
  while (!Failed() && scanner_.Kind() == TokenKind::Operator) {
    const std::span<const BinaryOperator> operators = kBinaryLevels[level];
    const auto found =
        std::ranges::find(operators, scanner_.OperatorToken(), &BinaryOperator::token);
    if (found == operators.end()) return;
    Next();
    operand();
    EmitOperator(found->opcode);
  }
}

void Compiler::Percent() {
  Unary();
  while (!Failed() && scanner_.Is(Operator::Percent)) {
    Emit<OpPercent>();
    Next();
  }
}

// Signs bind tighter than the power: -2^2 is (-2)^2.
void Compiler::Unary() {
  const bool plus = scanner_.Is(Operator::Plus);
  if (!plus && !scanner_.Is(Operator::Minus)) return Primary();
  const NestingLevel level(depth_);
  if (level.TooDeep()) return Error(Message::FormulaTooComplex);
  Next();
  Unary();
  plus ? Emit<OpPlus>() : Emit<OpNeg>();
}

void Compiler::Primary() {
  if (Failed()) return;
  switch (scanner_.Kind()) {
    case TokenKind::Number:
    case TokenKind::DateTime:
    case TokenKind::Logical:
    case TokenKind::ErrorLiteral:
    case TokenKind::Text:
    case TokenKind::Variable:
      return Literal();
    case TokenKind::FunctionName:
      return FunctionCall();
    case TokenKind::End:
      return Error(Message::UnexpectedEnd);
    case TokenKind::UnmatchedName:
      return Error(Message::UnknownName);
    case TokenKind::Operator:
      if (scanner_.Is(Operator::OpenParen)) return Parenthesis();
      if (scanner_.Is(Operator::CloseParen)) return Error(Message::RedundantCloseParen);
      return Error(Message::UnexpectedToken);
    case TokenKind::ListSeparator:
    case TokenKind::Keyword:
      return Error(Message::UnexpectedToken);
  }
}

// A value that is one instruction; a text literal's reference goes to the block.
void Compiler::Literal() {
  switch (scanner_.Kind()) {
    case TokenKind::Number:
      Emit<OpNumber>(scanner_.Number());
      break;
    case TokenKind::DateTime:
      Emit<OpDateTime>(scanner_.Number());
      break;
    case TokenKind::Logical:
      Emit<OpLogical>(static_cast<std::uint8_t>(scanner_.Truth()));
      break;
    case TokenKind::ErrorLiteral:
      Emit<OpError>(static_cast<std::uint8_t>(scanner_.ErrorCode()), std::uint8_t{0});
      break;
    case TokenKind::Variable:
      Emit<OpVariable>(scanner_.Index());
      break;
    case TokenKind::Text:
      literalTexts_.push_back(Strings().Add(scanner_.Text()));
      Emit<OpText>(literalTexts_.back());
      break;
    default:
      break;
  }
  Next();
}

void Compiler::Parenthesis() {
  Next();
  Expression();
  if (Failed()) return;
  if (!scanner_.Is(Operator::CloseParen)) return Error(Message::CloseParenMissing);
  Emit<OpParen>();
  Next();
}

// name ( [expression { separator expression }] ), the count checked against the catalogue.
void Compiler::FunctionCall() {
  const FunctionNumber function = scanner_.Index();
  std::optional<IfJumps> jumps;
  if (function == kIfFunction) jumps.emplace(IfJumps{scanner_.TokenStart()});
  Next();
  if (Failed()) return;
  if (!scanner_.Is(Operator::OpenParen)) return Error(Message::OpenParenMissing);
  Next();
  const int count = Arguments(jumps ? &*jumps : nullptr);
  if (Failed()) return;
  const FunctionEntry& entry = FunctionCatalogue()[function];
  if (count < entry.minArgs) return Error(Message::FewArguments);
  if (count > entry.maxArgs) return Error(Message::TooManyArguments);
  if (!scanner_.Is(Operator::CloseParen)) return Error(Message::CloseParenMissing);
  if (jumps) EndIf(*jumps, count);
  Emit<OpCall>(function, CallCountByte(count, jumps.has_value()));
  Next();
}

// Parses the arguments up to the token after the last one. If's first two arguments are
// followed by its jumps: a FALSE condition skips the then-code, the then-code skips the rest.
int Compiler::Arguments(IfJumps* jumps) {
  if (Failed() || scanner_.Is(Operator::CloseParen)) return 0;
  int count = 0;
  while (true) {
    Expression();
    if (Failed()) return count;
    ++count;
    if (jumps && count == 1) jumps->condition = EmitJump<OpJumpIfFalse>();
    if (jumps && count == 2) {
      PatchJump(jumps->condition, code_.Size() + InstructionLength(OpJump), jumps->callStart);
      jumps->then = EmitJump<OpJump>();
    }
    if (scanner_.Kind() != TokenKind::ListSeparator) return count;
    Next();
    // An empty last argument is an unexpected token, not a redundant parenthesis.
    if (scanner_.Is(Operator::CloseParen)) Error(Message::UnexpectedToken);
  }
}

// Both branches end by jumping past the call; only a FALSE condition without a third argument
// reaches the call itself.
void Compiler::EndIf(const IfJumps& jumps, int count) {
  const std::optional<std::size_t> elseJump =
      count == 3 ? std::optional(EmitJump<OpJump>()) : std::nullopt;
  const std::size_t afterCall = code_.Size() + InstructionLength(OpCall);
  PatchJump(jumps.then, afterCall, jumps.callStart);
  if (elseJump) PatchJump(*elseJump, afterCall, jumps.callStart);
}

void Compiler::EmitBytes(std::span<const std::uint8_t> bytes) {
  if (Failed()) return;
  if (!code_.Append(bytes)) Error(Message::OutOfMemory);
}

template <Opcode op, class... Fields>
void Compiler::Emit(Fields... fields) {
  static_assert((sizeof(Fields) + ... + 0) == OperandLength(op),
                "operand fields must match the opcode table");
  std::array<std::uint8_t, InstructionLength(op)> instruction{op};
  std::size_t at = 1;
  ((std::memcpy(instruction.data() + at, &fields, sizeof fields), at += sizeof fields), ...);
  EmitBytes(instruction);
}

// The two-operand operators, which take no operand (checked above).
void Compiler::EmitOperator(Opcode op) {
  const std::uint8_t opcode = op;
  EmitBytes({&opcode, 1});
}

// Emits a jump whose distance is patched once its target is known; returns its position.
template <Opcode op>
std::size_t Compiler::EmitJump() {
  const std::size_t at = code_.Size();
  Emit<op>(std::int16_t{0});
  return at;
}

// Distances are signed 16-bit: a branch too long for one is "Formula is too complex".
void Compiler::PatchJump(std::size_t jumpAt, std::size_t target, int errorPosition) {
  if (Failed()) return;
  const int base = code_.Bytes()[jumpAt] == OpJump ? kJumpBase : kJumpIfFalseBase;
  const auto distance =
      static_cast<std::ptrdiff_t>(target) - static_cast<std::ptrdiff_t>(jumpAt) - base;
  if (distance > std::numeric_limits<std::int16_t>::max()) {
    SetErrorAt(Message::FormulaTooComplex, errorPosition);
    return;
  }
  const std::int16_t d = static_cast<std::int16_t>(distance);
  std::uint8_t bytes[sizeof d];
  std::memcpy(bytes, &d, sizeof d);
  code_.Overwrite(jumpAt + 1, bytes);
}

}  // namespace

}  // namespace kavel
