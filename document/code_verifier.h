// The check every compiled block read from a file passes before it is kept, and where a block's
// text operands are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kavel {

// A block is sound when every instruction is one the compiler emits and lies wholly inside the
// block, the block ends with its only reachable OpEnd, jumps go forward to instruction starts,
// calls name catalogue rows with argument counts the row allows (a compiled If's tail call
// directly after its OpJump 3), and the stack never underflows, agrees where paths meet and
// holds exactly one value at OpEnd. The answer is the number of variables the block needs (one
// more than the highest index it names), or none when the block is not sound.
std::optional<std::size_t> VerifyBlock(std::span<const std::uint8_t> code);

// Offsets of the operands of the block's OpText instructions, in code order, up to OpEnd.
std::vector<std::size_t> TextLiteralOperands(std::span<const std::uint8_t> code);

}  // namespace kavel
