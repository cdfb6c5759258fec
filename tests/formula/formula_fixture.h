// Compiles, runs and prints formulas on a fresh engine; the compiled cells are released after
// each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "formula/compiler.h"
#include "formula/printer.h"
#include "support/engine_fixture.h"

namespace kavel::testing {

struct CompileErrorAt {
  std::int32_t code;
  std::int32_t position;
  bool operator==(const CompileErrorAt&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CompileErrorAt& error) {
  return out << "error " << error.code << " at " << error.position;
}

class FormulaTest : public EngineTest {
 protected:
  void TearDown() override {
    for (ValueCell& cell : cells_) ReleaseValue(cell);
    EngineTest::TearDown();
  }

  void AddVariable(std::u16string name, ValueCell value = EmptyCell()) {
    CurrentVariables().entries.push_back({std::move(name), value});
  }

  // The compiled formula's record, or nullptr with the error left in the ErrorSlot.
  FormulaRecord* Compile(std::u16string_view text) {
    ValueCell& cell = cells_.emplace_back();
    return CompileFormula(cell, PositionBytes{}, text) ? cell.Record() : nullptr;
  }

  // The block's bytes; empty when the formula does not compile.
  std::vector<std::uint8_t> CodeOf(std::u16string_view text) {
    const FormulaRecord* record = Compile(text);
    if (record == nullptr) return {};
    const std::span<const std::uint8_t> code = Codes().Code(record->code);
    return {code.begin(), code.end()};
  }

  // The block's opcodes without their operands.
  std::vector<std::uint8_t> OpcodesOf(std::u16string_view text) {
    const std::vector<std::uint8_t> code = CodeOf(text);
    std::vector<std::uint8_t> opcodes;
    for (std::size_t at = 0; at < code.size(); at += InstructionLength(code[at]))
      opcodes.push_back(code[at]);
    return opcodes;
  }

  // The compile error and its position; the slot is cleared again.
  CompileErrorAt ErrorOf(std::u16string_view text) {
    Compile(text);
    const CompileErrorAt error{TheErrorSlot().code, TheErrorSlot().position};
    ClearError();
    return error;
  }

  // The formula's result after one run.
  ValueCell Run(std::u16string_view text) {
    FormulaRecord* record = Compile(text);
    if (record == nullptr) return EmptyCell();
    RunFormula(*record);
    return record->result;
  }

  std::u16string Print(std::u16string_view text) {
    const FormulaRecord* record = Compile(text);
    return record == nullptr ? u"(does not compile)" : PrintFormula(*record);
  }

 private:
  std::vector<ValueCell> cells_;
};

}  // namespace kavel::testing
