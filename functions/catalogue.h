// The function catalogue: its rows in fixed order, each with its bounds, texts and evaluator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/evaluator.h"

namespace kavel {

using FunctionNumber = std::uint16_t;

enum FunctionCategory : std::uint16_t {
  CategoryMathTrig = 2,
  CategoryStatistical = 3,
  CategoryFinancial = 4,
  CategoryDateTime = 5,
  CategoryLogical = 6,
  CategoryText = 7,
  CategoryInformation = 8,
  CategoryDatabase = 9,
};

struct FunctionEntry {
  Evaluator evaluator;  // nullptr: the row compiles but has no evaluation
  std::uint8_t minArgs;
  std::uint8_t maxArgs;
  std::u16string_view name;
  std::uint16_t argsHelpId;  // 0: no arguments, no argument text
  std::uint16_t descriptionId;
  std::uint16_t category;
};

// The number of rows, counted in the table.
extern const FunctionNumber kFunctionCount;

std::span<const FunctionEntry> FunctionCatalogue();
// Hands the rows' evaluators, by function number, to the interpreter. Every program that runs
// formulas calls it at start-up.
void InstallFunctionEvaluators();
// Case-insensitive lookup by name.
std::optional<FunctionNumber> FindFunction(std::u16string_view name);
// Whether the row has an evaluation in this system. The others compile like any call; no family
// binds an evaluator to them.
bool IsEvaluated(FunctionNumber number);

}  // namespace kavel
