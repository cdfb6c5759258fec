// Compiles, runs and prints formulas on a fresh engine; the compiled cells are released after
// each test. Also the checks the function families share: a result's number, kind and display.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "engine/tables.h"
#include "formula/compiler.h"
#include "formula/printer.h"
#include "formula/value_text.h"
#include "support/engine_fixture.h"

namespace kavel::testing {

// For messages and narrow expectations; only ASCII survives unchanged.
inline std::string Narrow(std::u16string_view text) {
  return {text.begin(), text.end()};
}

struct CompileErrorAt {
  std::int32_t code;
  std::int32_t position;
  bool operator==(const CompileErrorAt&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CompileErrorAt& error) {
  return out << "error " << error.code << " at " << error.position;
}

// A formula and its result as displayed.
struct DisplayCase {
  std::u16string_view formula;
  std::string_view shown;
};

// A formula, the kind of its result and the result as displayed.
struct TypedDisplayCase {
  std::u16string_view formula;
  ValueType type;
  std::u16string_view display;
};

// A formula and the number it gives.
struct NumberCase {
  std::u16string_view formula;
  double expected;
};

class FormulaTest : public EngineTest {
 protected:
  void TearDown() override {
    for (ValueCell& cell : cells_) ReleaseValue(cell);
    EngineTest::TearDown();
  }

  void AddVariable(std::u16string name, ValueCell value = EmptyCell()) {
    CurrentVariables().entries.push_back({std::move(name), value});
  }

  // A table of these columns and rows (the cells taken over), as a variable whose value is the
  // range of the whole table.
  Table& AddTable(std::u16string name, std::vector<std::u16string> columns,
                  std::vector<std::vector<ValueCell>> rows = {}) {
    const std::int32_t id = Tables().Add();
    Table& table = *Tables().Find(id);
    for (std::size_t c = 1; c < columns.size(); ++c) table.InsertColumn(static_cast<int>(c), u"");
    for (std::size_t c = 0; c < columns.size(); ++c) table.RenameColumn(static_cast<int>(c), columns[c]);
    table.InsertRows(0, static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size() && c < columns.size(); ++c)
        table.SetCell(static_cast<int>(r), static_cast<int>(c), rows[r][c]);
    }
    AddVariable(std::move(name), WholeTableCell(id));
    return table;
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

  // The formula's result after one run; the cell stays with the fixture until the test ends.
  // A formula that does not compile fails the test and gives an empty result.
  ValueCell Run(std::u16string_view text) {
    FormulaRecord* record = Compile(text);
    if (record == nullptr) {
      ADD_FAILURE() << "does not compile: " << ::testing::PrintToString(std::u16string(text));
      return EmptyCell();
    }
    RunFormula(*record);
    return record->result;
  }

  // The formula's result as displayed.
  std::string Shown(std::u16string_view text) { return Narrow(ValueToText(Run(text)).text); }

  // The formula's number; a failure when it gives anything else.
  double NumberOf(std::u16string_view text) {
    const ValueCell result = Run(text);
    EXPECT_EQ(result.type, ValueType::Number) << Narrow(text) << " gives "
                                              << Narrow(ValueToText(result).text);
    return result.Double();
  }

  std::u16string Print(std::u16string_view text) {
    const FormulaRecord* record = Compile(text);
    return record == nullptr ? u"(does not compile)" : PrintFormula(*record).text;
  }

  void ExpectDisplays(std::span<const DisplayCase> cases) {
    for (const DisplayCase& c : cases) EXPECT_EQ(Shown(c.formula), c.shown) << Narrow(c.formula);
  }

  void ExpectTypedDisplays(std::initializer_list<TypedDisplayCase> cases) {
    for (const TypedDisplayCase& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(std::u16string(c.formula)));
      const ValueCell result = Run(c.formula);
      EXPECT_EQ(result.type, c.type);
      EXPECT_EQ(ValueToText(result).text, c.display);
    }
  }

  // The result is a Number within `relative` of the expected value (relative to its magnitude
  // where that is above 1); 0 asks for the exact value.
  void ExpectNumber(std::u16string_view text, double expected, double relative = 0) {
    ExpectValue(text, ValueType::Number, expected, relative);
  }

  // ExpectNumber for a result of the given numeric kind.
  void ExpectValue(std::u16string_view text, ValueType type, double expected, double relative = 0) {
    SCOPED_TRACE(Narrow(text));
    const ValueCell result = Run(text);
    ASSERT_EQ(result.type, type) << Narrow(ValueToText(result).text);
    if (relative == 0) {
      EXPECT_EQ(result.Double(), expected);
    } else {
      EXPECT_NEAR(result.Double(), expected, relative * std::max(1.0, std::fabs(expected)));
    }
  }

  // Each evaluator releases the texts it pops, on success and on error alike, so running the
  // same formulas again and again reuses the string pool's slots instead of adding new ones.
  // Two rounds come first: the second releases the texts the first left as results.
  void ExpectRepeatedRunsKeepTheStringPoolSteady(std::span<const std::u16string_view> formulas) {
    std::vector<FormulaRecord*> records;
    for (const std::u16string_view text : formulas) {
      records.push_back(Compile(text));
      ASSERT_NE(records.back(), nullptr) << Narrow(text);
    }
    const auto runAll = [&records] {
      for (FormulaRecord* record : records) RunFormula(*record);
    };
    runAll();
    runAll();
    const std::int32_t slots = Strings().Pool().SlotCount();
    for (int round = 0; round < 50; ++round) runAll();
    EXPECT_EQ(Strings().Pool().SlotCount(), slots);
  }

 private:
  std::vector<ValueCell> cells_;
};

}  // namespace kavel::testing
