// What the desktop app and the command-line tool do with whole calculators: open, create, replace,
// save unless the file was read only in part, and the built-in calculator's path and name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "document/calculator.h"

namespace kavel {

inline constexpr std::u16string_view kStandardName = u"_Standard";

// Saves the calculator, unless it is one whose file could not be read completely, so that a
// damaged or newer file is never overwritten with the part that was read: the save after a
// commit and before leaving it. A failed save leaves its error pending.
bool SaveIfReadWhole(Calculator& calculator);

// Saves the open calculator (when there is one, as above), destroys it and creates an empty one
// for the path in its place. A failed save is pending for the caller to report; it does not
// stop the replacement, as it does not stop Exit.
Calculator& ReplaceCalculator(std::unique_ptr<Calculator>& open, std::u16string_view path);
// The open calculator replaced by the one in the file. It always has a form; after a load
// error (pending) it holds what was read before it.
Calculator& OpenCalculator(std::unique_ptr<Calculator>& open, std::u16string_view path);
// The open calculator replaced by an empty one with an empty form, saved at once.
Calculator& NewCalculator(std::unique_ptr<Calculator>& open, std::u16string_view path);

// The built-in calculator's file in the documents folder: FOLDER/_Standard.ca.
std::u16string StandardCalculatorPath(std::u16string_view documentsFolder);
// The open calculator replaced by the built-in one (an input line "Expression:" named expr of
// kind Formula, a computed field "Result:" named result with =expr, two-line style), saved to
// its file. The caller lays it out and recalculates it.
Calculator& OpenStandardCalculator(std::unique_ptr<Calculator>& open,
                                   std::u16string_view documentsFolder);
// The built-in calculator cannot be edited and its options cannot be changed.
bool IsStandardCalculator(const Calculator& calculator);

}  // namespace kavel
