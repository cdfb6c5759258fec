// The one instruction walk and the one call decoding every reader of bytecode shares.
#include "engine/opcodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// visited lists the offsets where instructions start. In the second case OpLogical at 0 has one
// operand byte, so OpNeg is at 2 and OpEnd at 3; the walk returns 4, just past OpEnd. With a cut
// operand it returns the offset of the incomplete instruction.
TEST(InstructionWalkTest, GoesUpToTheFirstOpEndAndStopsBeforeACutOperand) {
  const struct {
    const char* what;
    Bytes code;
    std::vector<std::size_t> visited;
    std::size_t end;
  } cases[] = {
      {"empty", {}, {}, 0},
      {"through OpEnd, not past it", {OpLogical, 1, OpNeg, OpEnd, OpAdd}, {0, 2, 3}, 4},
      {"no OpEnd", {OpLogical, 1, OpNeg}, {0, 2}, 3},
      {"operand cut off", {OpNeg, OpNumber, 0, 0, 0}, {0}, 1},
      {"invalid opcodes are one byte", {200, OpEnd}, {0, 1}, 2},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> visited;
    const auto note = [&visited](std::size_t at, std::uint8_t) { visited.push_back(at); };
    const std::size_t end = ForEachInstruction(c.code, note);
    EXPECT_EQ(visited, c.visited) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
  }
}

// The visitor is called for OpText at offset 1 and answers false, so the count is 2 but the
// returned end is 1. The visitor in the test above returns nothing and is never a reason to stop.
TEST(InstructionWalkTest, AVisitAnsweringFalseStopsBeforeItsInstruction) {
  const Bytes code = {OpNeg, OpText, 0, 0, 0, 0, OpNeg, OpEnd};
  int visits = 0;
  const std::size_t end = ForEachInstruction(code, [&visits](std::size_t, std::uint8_t op) {
    ++visits;
    return op != OpText;
  });
  EXPECT_EQ(visits, 2);
  EXPECT_EQ(end, 1u);
}

// A tail call stores its count raised by ten: 12 decodes to 2 and 13 to 3. A count byte equal to
// the offset itself is an ordinary count, and other functions keep 12 as 12.
TEST(ReadCallTest, OnlyIfWithACountAboveTheOffsetIsATailCall) {
  const struct {
    std::uint16_t function;
    std::uint8_t countByte;
    std::uint8_t count;
    bool ifTail;
  } cases[] = {
      {kIfFunction, 12, 2, true},
      {kIfFunction, 13, 3, true},
      {kIfFunction, kIfTailCountOffset, kIfTailCountOffset, false},
      {kIfFunction, 3, 3, false},
      {kIfFunction + 1, 12, 12, false},
  };
  for (const auto& c : cases) {
    // The function number is stored low byte first, followed by the count byte.
    const Bytes operand = {static_cast<std::uint8_t>(c.function),
                           static_cast<std::uint8_t>(c.function >> 8), c.countByte};
    const CallOperand call = ReadCall(operand.data());
    EXPECT_EQ(call.function, c.function);
    EXPECT_EQ(call.count, c.count) << int{c.countByte};
    EXPECT_EQ(call.ifTail, c.ifTail) << int{c.countByte};
    // Encoding the decoded pair must give back the same byte, so both directions have to change
    // together.
    EXPECT_EQ(CallCountByte(call.count, call.ifTail), c.countByte);
  }
}

}  // namespace
}  // namespace kavel
