// eval, print, disasm and functions: formulas compiled and run in a fresh calculator of --set
// variables.
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/value_json.h"
#include "engine/engine_reset.h"
#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/opcodes.h"
#include "engine/pools.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "formula/compiler.h"
#include "formula/hints.h"
#include "formula/printer.h"
#include "formula/value_text.h"
#include "functions/catalogue.h"

namespace kavel::cli {

namespace {

// The error pending for the text with what to do: the names close to an unknown one, how a date
// was read.
void ReportFormulaError(const std::string& text, bool formula, bool json) {
  const std::u16string typed = FromUtf8(text);
  // The hint is made from the pending error, so it must be taken before ReportPendingError, which
  // clears that error.
  const std::string hint = ToUtf8(TypedInputHint(typed, formula, TheErrorSlot()));
  ReportPendingError(json, {Subject::Kind::Formula, text, {}, hint});
}

// Appends each --set variable holding its text read as typed input; a formula is run once.
bool DefineVariables(Calculator& calculator, const std::vector<Setting>& settings, bool json) {
  for (const auto& [name, text] : settings) {
    ParsedValue parsed = ParseValue(FromUtf8(text), ParseMode::Input);
    if (!parsed.ok) {
      // A setting may itself be a formula; the leading '=' decides which kind of hint is looked
      // for.
      ReportFormulaError(text, text.starts_with('='), json);
      return false;
    }
    calculator.variables.entries.push_back({FromUtf8(name), parsed.cell});
  }
  // Evaluated in a second pass, when all the settings are in the list.
  for (Variable& variable : calculator.variables.entries) EnsureEvaluated(variable);
  return true;
}

// On success the caller owns the cell and has to pass it to ReleaseValue when done, as
// ForEachFormula does. On failure the error has already been reported and cleared.
std::optional<ValueCell> Compile(const std::string& text, bool json) {
  ValueCell formula;
  if (CompileFormula(formula, {}, FromUtf8(text))) return formula;
  ReportFormulaError(text, true, json);
  return std::nullopt;
}

void PrintValue(const ValueCell& value, bool json) {
  if (json) std::cout << Dump(ValueJson(value)) << '\n';
  else std::cout << ToUtf8(ValueToText(value).text) << '\n';
}

// Runs the formula again and prints the mean time: 1000 runs in 2,000,000 ns give 2000 ns per run.
// runs must be above zero, since it divides. The line goes to stderr so that stdout carries only
// results.
void TimeRuns(FormulaRecord& record, long runs, const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < runs; ++i) RunFormula(record);
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  std::cerr << text << ": " << spent.count() / static_cast<double>(runs) << " ns per run ("
            << runs << " runs)\n";
}

// Compiles each TEXT in a calculator of the --set variables and hands it on; a TEXT that does
// not compile is reported and the rest still run. perFormula returns false when it reported an
// error of its own.
template <class PerFormula>
int ForEachFormula(std::span<const std::string> args, bool json, OptionSet options,
                   PerFormula perFormula) {
  Arguments arguments;
  if (const auto problem = ParseArguments(args, options, arguments)) return UsageError(*problem);
  if (arguments.words.empty()) return UsageError("no formula given");
  // Must come before any setting or formula is read, because it starts from a clean engine, and it
  // stays alive until the last formula has run.
  const std::unique_ptr<Calculator> calculator = CommandCalculator(u"", Contents::Empty);
  // A bad setting ends the command, unlike a bad formula: the formulas after it may use the
  // variable that could not be defined.
  if (!DefineVariables(*calculator, arguments.settings, json)) return kExitError;
  int status = kExitOk;
  for (const std::string& text : arguments.words) {
    auto formula = Compile(text, json);
    if (!formula) {
      status = kExitError;
      continue;
    }
    if (!perFormula(*formula->Record(), text, arguments.count)) status = kExitError;
    // Released whether or not perFormula succeeded, so perFormula must not keep the record after
    // it returns.
    ReleaseValue(*formula);
  }
  return status;
}

// The operand as the instruction reads it; a value cell or a reference by its bytes.
std::string OperandText(std::uint8_t op, const std::uint8_t* operand) {
  switch (op) {
    case OpNumber:
    case OpDateTime: {
      std::ostringstream number;
      // 17 significant digits tell any two doubles apart; 0.1 is therefore listed as
      // 0.10000000000000001.
      number << std::setprecision(17) << ReadDouble(operand);
      return number.str();
    }
    case OpCall: {
      const CallOperand call = ReadCall(operand);
      const auto catalogue = FunctionCatalogue();
      // A function number beyond the catalogue is shown as "?" instead of indexing past its end,
      // so a call may read "900 ? 2 tail".
      const std::string name =
          call.function < catalogue.size() ? ToUtf8(catalogue[call.function].name) : "?";
      return std::to_string(call.function) + " " + name + " " + std::to_string(call.count) +
             (call.ifTail ? " tail" : "");
    }
    case OpInt16:
    case OpVariable:
      return std::to_string(ReadU16(operand));
    case OpJump:
    case OpJumpIfFalse:
    case OpError:
      // Read as signed: the 16 bits FFFE are -2 here, where ReadU16 above would give 65534.
      return std::to_string(ReadS16(operand));
    case OpText:
    case OpInt32:
      return std::to_string(ReadS32(operand));
    case OpLogical:
      return std::to_string(int{operand[0]});
    // The bytes in decimal with a space between them, such as "1 0 255"; empty for an instruction
    // without an operand.
    default: {
      std::string bytes;
      for (int i = 0; i < OperandLength(op); ++i) {
        if (i > 0) bytes += ' ';
        bytes += std::to_string(int{operand[i]});
      }
      return bytes;
    }
  }
}

// The offset, name and operand of each instruction, one a line.
void ListInstructions(std::span<const std::uint8_t> code, bool json) {
  ForEachInstruction(code, [code, json](std::size_t at, std::uint8_t op) {
    const std::string_view name = IsValidOpcode(op) ? kOpcodes[op].name : "invalid";
    // The operand starts right after the opcode byte. The length is tested first because an
    // instruction without one may be the last, and at + 1 would then lie past the end of the code.
    const std::string operand = OperandLength(op) > 0 ? OperandText(op, &code[at + 1]) : "";
    if (json) {
      std::cout << Dump(nlohmann::ordered_json{
                       {"offset", at}, {"opcode", std::string(name)}, {"operand", operand}})
                << '\n';
    } else {
      // The second tab is left out along with an empty operand, so no line ends in a tab.
      std::cout << at << '\t' << name << (operand.empty() ? "" : "\t") << operand << '\n';
    }
  });
}

// The category names are string resources numbered in a row from the base: category 3 is the
// string kCategoryNameBaseId + 3.
std::string CategoryName(std::uint16_t category) {
  return ToUtf8(StringResource(kCategoryNameBaseId + category));
}

}  // namespace

// The first run gives the printed result and is not timed, so --repeat 1000 runs the formula 1001
// times. The callback returns true whatever the result is, so only usage, a setting or a formula
// that does not compile changes the exit status.
int EvalCommand(std::span<const std::string> args, bool json) {
  const auto run = [json](FormulaRecord& record, const std::string& text, long repeat) {
    RunFormula(record);
    PrintValue(record.result, json);
    if (repeat > 0) TimeRuns(record, repeat, text);
    return true;
  };
  return ForEachFormula(args, json, {"--repeat"}, run);
}

int PrintCommand(std::span<const std::string> args, bool json) {
  const auto print = [json](FormulaRecord& record, const std::string& formula, long) {
    const PrintedText printed = PrintFormula(record);
    if (printed.cut) {  // what was printed is only its end
      // A cut is only a flag in the printed text, so the error is set here to be reported like the
      // others. Returning false makes the exit status 1, while the remaining formulas are still
      // printed.
      SetError(Message::FormulaTooComplex);
      ReportPendingError(json, {Subject::Kind::Formula, formula});
      return false;
    }
    const std::string text = ToUtf8(printed.text);
    if (json) std::cout << Dump(nlohmann::ordered_json{{"formula", text}}) << '\n';
    else std::cout << text << '\n';
    return true;
  };
  return ForEachFormula(args, json, {}, print);
}

int DisasmCommand(std::span<const std::string> args, bool json) {
  const auto list = [json](FormulaRecord& record, const std::string&, long) {
    // A negative code index means the record has no code to list: nothing is printed and it does
    // not count as an error.
    if (record.code >= 0) ListInstructions(Codes().Code(record.code), json);
    return true;
  };
  return ForEachFormula(args, json, {}, list);
}

int FunctionsCommand(std::span<const std::string> args, bool json) {
  if (!args.empty()) return UsageError("takes no arguments");
  const auto catalogue = FunctionCatalogue();
  // The number is the index in the catalogue, the same one OperandText shows for a call, so a line
  // of disasm can be looked up in this list.
  for (std::size_t number = 0; number < catalogue.size(); ++number) {
    const FunctionEntry& row = catalogue[number];
    const std::string arguments = ToUtf8(StringResource(row.argsHelpId));
    const std::string description = ToUtf8(StringResource(row.descriptionId));
    if (json) {
      std::cout << Dump(nlohmann::ordered_json{{"number", number}, {"name", ToUtf8(row.name)},
                                  {"minArgs", row.minArgs}, {"maxArgs", row.maxArgs},
                                  {"category", CategoryName(row.category)},
                                  {"arguments", arguments}, {"description", description},
                                  {"evaluated", row.evaluator != nullptr}})
                << '\n';
    } else {
      // A stream writes a byte-sized integer as a character, so the argument counts are widened to
      // int to come out as digits.
      std::cout << number << '\t' << ToUtf8(row.name) << '\t' << int{row.minArgs} << '-'
                << int{row.maxArgs} << '\t' << CategoryName(row.category) << '\t' << arguments
                << '\t' << description << '\t' << (row.evaluator ? "evaluated" : "not evaluated")
                << '\n';
    }
  }
  return kExitOk;
}

}  // namespace kavel::cli
