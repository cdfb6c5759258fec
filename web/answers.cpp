// kavel_answers: reads commands on standard input and writes what the engine answers, one line
// each, so that the desktop build and the WebAssembly build (run under node) can be compared
// byte for byte. Commands, fields separated by tabs:
//   locale DATA...            use these regional settings (LocaleInfoToText's lines as fields)
//   formula TEXT              compile, print back, run once: the printed formula, type, display
//   input TEXT                the text read as typed input: type and display
//   number TEXT               the decimal number read as the scanner reads it: its bits
//   format CODE TEXT          TEXT read as typed input (a formula is run), shown by the format
//   read CODE TEXT            the number a Number input with the format reads from TEXT
//   numbers COUNT SEED        COUNT pseudo-random decimal numbers read the same way
//   calculator HEX            a .ca file's bytes: loaded and recalculated, each field shown
//                             (a hidden one marked so)
//   set NAME TEXT             typed into the field bound to NAME (an item's text for a combobox)
//   commit                    the fields committed as the OK command does, each field shown; a
//                             failure as its code, position and words
//   chain FIELDS PASSES       a chain of computed fields recalculated PASSES times after as many
//                             passes to warm up; the time per pass goes to stderr
//   statistics COUNT SEED [FUNCTION] [list|time|slowest]
//                             every statistical function (or one) over COUNT pseudo-random
//                             arguments each: one hash line per function, or one line per call
//                             (list); time and slowest add the time per call on stderr
// With --locale-data NAME it prints the settings of the locale instead, as one locale command.
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "document/input_field.h"
#include "engine/engine_reset.h"
#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/literals.h"
#include "engine/locale.h"
#include "engine/locale_data.h"
#include "engine/number_format.h"
#include "engine/strings.h"
#include "engine/unicode_text.h"
#include "engine/variables.h"
#include "formula/compiler.h"
#include "formula/printer.h"
#include "formula/value_text.h"
#include "functions/catalogue.h"
#include "web/statistics_batch.h"

namespace kavel {
namespace {

// The names the formula tables of the tests use, with values that keep their results finite.
struct NamedNumber {
  std::u16string_view name;
  double value;
};
constexpr std::array<NamedNumber, 5> kFormulaVariables = {{
    {u"x", 3.5},
    {u"y", 12},
    {u"interest", 0.05},
    {u"months", 360},
    {u"amount", 200000},
}};

// Functions whose result changes from run to run: their formulas are printed, not run.
constexpr std::array<std::u16string_view, 3> kVolatileCalls = {u"rand(", u"now(", u"today("};

std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  while (true) {
    const std::size_t tab = line.find('\t');
    fields.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::string Shown(const ValueCell& cell) {
  return std::string(ValueTypeName(cell.type).value_or("Other")) + "\t" +
         ToUtf8(ValueToText(cell).text);
}

std::string PendingErrorText() {
  const std::string text = "error " + std::to_string(TheErrorSlot().code) + " at " +
                           std::to_string(TheErrorSlot().position) + ": " +
                           ToUtf8(ErrorMessage(TheErrorSlot()));
  ClearError();
  return text;
}

class Answers {
 public:
  void Run(std::istream& in) {
    ResetFormulaVariables();
    std::string line;
    while (std::getline(in, line)) Answer(Fields(line));
    calculator_.reset();
  }

 private:
  void Answer(const std::vector<std::string>& fields) {
    const std::string& command = fields[0];
    const auto field = [&fields](std::size_t index) -> std::string {
      return index < fields.size() ? fields[index] : std::string();
    };
    if (command == "locale") return UseLocale(fields);
    if (command == "formula") return Formula(field(1));
    if (command == "input") return Input(field(1));
    if (command == "number") return Number(field(1));
    if (command == "format") return Format(field(1), field(2));
    if (command == "read") return Read(field(1), field(2));
    if (command == "numbers") return Numbers(std::stoul(field(1)), std::stoull(field(2)));
    if (command == "calculator") return LoadCalculator(field(1));
    if (command == "set") return Set(field(1), field(2));
    if (command == "commit") return Commit();
    if (command == "chain") return Chain(std::stoi(field(1)), std::stoi(field(2)));
    if (command == "statistics") return Statistics(fields);
    if (!command.empty()) std::cout << "unknown command " << command << '\n';
  }

  void UseLocale(const std::vector<std::string>& fields) {
    std::string data;
    for (std::size_t i = 1; i < fields.size(); ++i) data += fields[i] + "\n";
    const std::optional<LocaleInfo> info = LocaleInfoFromText(data);
    if (!info) {
      std::cout << "locale data malformed\n";
      return;
    }
    UseLocaleInfo(*info);
    ResetFormulaVariables();
    std::cout << "locale " << info->localeName << '\n';
  }

  // A fresh engine with the formula tables' variables.
  void ResetFormulaVariables() {
    calculator_.reset();
    ResetEngine();
    for (const NamedNumber& variable : kFormulaVariables)
      CurrentVariables().entries.push_back({std::u16string(variable.name), NumberCell(variable.value)});
  }

  static bool IsVolatile(std::u16string_view text) {
    const std::u16string lower = ToLowerText(text);
    for (const std::u16string_view call : kVolatileCalls) {
      if (lower.find(call) != std::u16string::npos) return true;
    }
    return false;
  }

  void Formula(const std::string& text) {
    std::cout << text << '\t';
    ValueCell cell;
    if (!CompileFormula(cell, PositionBytes{}, FromUtf8(text))) {
      std::cout << PendingErrorText() << '\n';
      return;
    }
    FormulaRecord& record = *cell.Record();
    std::cout << ToUtf8(PrintFormula(record).text) << '\t';
    if (IsVolatile(FromUtf8(text))) {
      std::cout << "not run\n";
    } else {
      RunFormula(record);
      std::cout << Shown(record.result) << '\n';
    }
    ClearError();
    ReleaseValue(cell);
  }

  void Input(const std::string& text) {
    std::cout << text << '\t';
    ParsedValue parsed = ParseValue(FromUtf8(text), ParseMode::Input);
    if (!parsed.ok) {
      std::cout << PendingErrorText() << '\n';
      return;
    }
    if (parsed.cell.type == ValueType::Formula) {
      std::cout << ToUtf8(PrintFormula(*parsed.cell.Record()).text) << '\n';
    } else {
      std::cout << Shown(parsed.cell) << '\n';
    }
    ClearError();
    ReleaseValue(parsed.cell);
  }

  // The format compiled, or its error printed.
  static std::optional<NumberFormat> Compiled(const std::string& code) {
    FormatCompileResult compiled = CompileNumberFormat(FromUtf8(code));
    if (!compiled.format) {
      std::cout << "error at " << compiled.error.position << ": " << ToUtf8(compiled.error.message)
                << '\n';
    }
    return compiled.format;
  }

  void Format(const std::string& code, const std::string& text) {
    std::cout << code << '\t' << text << '\t';
    const std::optional<NumberFormat> format = Compiled(code);
    if (!format) return;
    ParsedValue parsed = ParseValue(FromUtf8(text), ParseMode::Input);
    ValueCell value = parsed.cell;
    if (value.type == ValueType::Formula) {
      RunFormula(*value.Record());
      value = value.Record()->result;
    }
    const std::optional<std::u16string> shown = FormatCell(*format, value);
    std::cout << (shown ? ToUtf8(*shown) : "(unformatted) " + ToUtf8(ValueToText(value).text))
              << '\n';
    ClearError();
    ReleaseValue(parsed.cell);
  }

  static void Read(const std::string& code, const std::string& text) {
    std::cout << code << '\t' << text << '\t';
    const std::optional<NumberFormat> format = Compiled(code);
    if (!format) return;
    const std::optional<double> number = ReadFormattedNumber(*format, FromUtf8(text));
    std::cout << (number ? ToUtf8(FormatNumber(*number)) : "no number") << '\n';
  }

  static void Number(const std::string& text) {
    double value = 0;
    const std::errc status = ReadDecimalNumber(text, value);
    std::array<char, 32> bits{};
    std::to_chars(bits.data(), bits.data() + bits.size(), std::bit_cast<std::uint64_t>(value), 16);
    std::cout << text << '\t' << (status == std::errc{} ? "ok" : "out of range") << '\t'
              << bits.data() << '\n';
  }

  // Digit strings of 1 to 40 digits with a point somewhere and exponents reaching past both ends
  // of the double range, the numbers the scanner hands on. The generator's raw output is the
  // same everywhere; the standard library's distributions are not, so none is used.
  static void Numbers(unsigned long count, unsigned long long seed) {
    std::mt19937_64 random(seed);
    for (unsigned long i = 0; i < count; ++i) {
      const std::size_t digits = 1 + random() % 40;
      std::string text;
      for (std::size_t d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
      text.insert(random() % (digits + 1), ".");
      const int exponent = static_cast<int>(random() % 700) - 350;
      Number(text + "e" + std::to_string(exponent));
    }
  }

  void LoadCalculator(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
      bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    calculator_.reset();
    calculator_ = CreateCalculator(u"page.ca");
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    FileStream stream(file);
    if (!ReadCalculator(*calculator_, stream)) std::cout << "read: " << PendingErrorText() << '\n';
    calculator_->EnsureForm();
    Recalculate(*calculator_);
    ClearError();
    ShowFields();
  }

  void Set(const std::string& name, const std::string& text) {
    Field* field = calculator_ ? FieldNamed(*calculator_->form, FromUtf8(name)) : nullptr;
    if (field == nullptr) {
      std::cout << "no field " << name << '\n';
    } else {
      const std::u16string typed = FromUtf8(text);
      VisitField(
          *field, [&typed](InputField& input) { input.EditText(typed); },
          [&typed](ComboField& combo) { combo.PickItem(combo.FindItem(typed)); },
          [&typed](ComputedField& computed) { computed.EditText(typed); });
    }
  }

  void Commit() {
    if (!calculator_) return;
    CommitInputs(*calculator_->form);
    if (ErrorPending()) std::cout << "commit: " << PendingErrorText() << '\n';
    ShowFields();
  }

  void ShowFields() {
    for (const auto& field : calculator_->form->fields) {
      std::cout << ToUtf8(field->title) << '\t' << ToUtf8(field->DisplayText())
                << (field->visible ? "" : "\thidden") << '\n';
    }
  }

  static void Statistics(const std::vector<std::string>& fields) {
    StatisticsBatch batch;
    batch.count = fields.size() > 1 ? std::stoull(fields[1]) : 0;
    batch.seed = fields.size() > 2 ? std::stoull(fields[2]) : 0;
    for (std::size_t i = 3; i < fields.size(); ++i) {
      const std::string& option = fields[i];
      if (option == "list") {
        batch.listCalls = true;
      } else if (option == "time" || option == "slowest") {
        batch.timed = true;
        batch.slowest = option == "slowest";
      } else {
        batch.only = option;
      }
    }
    RunStatisticsBatch(batch, std::cout, std::cerr);
  }

  // Field i holds =f(i-1)+1: a full recalculation runs every formula once.
  void Chain(int fields, int passes) {
    calculator_.reset();
    calculator_ = CreateCalculator(u"chain.ca");
    Form& form = calculator_->EnsureForm();
    InputField& start = form.AddField<InputField>();
    BindName(start, u"f0");
    for (int i = 1; i <= fields; ++i) {
      ComputedField& field = form.AddField<ComputedField>();
      BindName(field, u"f" + FromUtf8(std::to_string(i)));
      field.SetFormula(u"=f" + FromUtf8(std::to_string(i - 1)) + u"+1");
    }
    // As many passes again first, so that node's optimising compiler has taken over the loop.
    for (int pass = 0; pass <= passes; ++pass) Recalculate(*calculator_);
    const auto begin = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass) Recalculate(*calculator_);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
    std::cerr << "chain of " << fields << " fields: " << spent.count() / passes
              << " us per recalculation (" << passes << " passes)\n";
    std::cout << "chain\t" << ToUtf8(form.fields.back()->DisplayText()) << '\n';
  }

  std::unique_ptr<Calculator> calculator_;
};

}  // namespace
}  // namespace kavel

int main(int argc, char** argv) {
  using namespace kavel;
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "--locale-data" && argc == 3) {
    LoadLocaleInfoFor(argv[2]);
    std::string data = LocaleInfoToText(TheLocaleInfo());
    for (char& c : data) {
      if (c == '\n') c = '\t';
    }
    data.pop_back();
    std::cout << "locale\t" << data << '\n';
    return 0;
  }
  LoadLocaleInfoFor("en_US");
  InstallFunctionEvaluators();
  Answers().Run(std::cin);
  return 0;
}
