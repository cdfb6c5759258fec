// Formula text and typed input, end to end: scan and compile, run, print and compile the printed
// text again, which must give the same code; read the same bytes as typed input. The first byte
// picks the locale.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/engine_reset.h"
#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/locale.h"
#include "formula/compiler.h"
#include "formula/printer.h"
#include "formula/value_text.h"
#include "functions/catalogue.h"
#include "tests/support/same_code.h"

namespace {

using namespace kavel;

void SetUpVariables() {
  CurrentVariables().entries.push_back({u"x", NumberCell(2)});
  ValueCell text;
  MakeText(text, u"abc");
  CurrentVariables().entries.push_back({u"t", text});
  ValueCell formula;
  if (CompileFormula(formula, {}, u"=x*2")) CurrentVariables().entries.push_back({u"y", formula});
  // Named like functions and a keyword: read as the variables unless a "(" follows.
  CurrentVariables().entries.push_back({u"sum", NumberCell(3)});
  CurrentVariables().entries.push_back({u"step", NumberCell(4)});
}

// Loading a locale is slow; only a change of locale loads one.
void UseLocale(std::uint8_t choice) {
  static const char* const kLocales[] = {"en_US", "de_DE", "ja_JP", "fr_FR"};
  static int loaded = -1;
  if (loaded == choice % 4) return;
  loaded = choice % 4;
  LoadLocaleInfoFor(kLocales[loaded]);
}

// The printed text must compile back to the same code, numbers aside, which print with 14
// significant digits. A formula too long to print has no text to compare.
void ExpectPrintedTextCompilesBack(const FormulaRecord& record) {
  const PrintedText printed = PrintFormula(record);
  if (printed.cut) return;
  ValueCell again;
  if (!CompileFormula(again, {}, printed.text)) __builtin_trap();
  const std::int32_t code = again.Record()->code;
  if ((record.code == -1) != (code == -1)) __builtin_trap();
  if (code != -1 && !testing::SameCode(Codes().Code(record.code), Codes().Code(code),
                                       testing::Numbers::AsPrinted)) {
    __builtin_trap();
  }
  ReleaseValue(again);
}

void CompileRunPrint(std::u16string_view text) {
  ClearError();
  ValueCell formula;
  if (!CompileFormula(formula, {}, text)) return ClearError();
  RunFormula(*formula.Record());
  (void)ValueToText(formula.Record()->result);
  ClearError();
  ExpectPrintedTextCompilesBack(*formula.Record());
  ReleaseValue(formula);
}

}  // namespace

// Once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kavel::InstallFunctionEvaluators();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  UseLocale(data[0]);
  SetUpVariables();
  std::u16string text;
  for (std::size_t i = 1; i + 1 < size; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  std::u16string narrow(data + 1, data + size);  // the same bytes as Latin-1 text

  for (const std::u16string& candidate : {text, narrow}) {
    CompileRunPrint(candidate);
    ParsedValue typed = ParseValue(candidate, ParseMode::Input);
    if (typed.cell.type == ValueType::Formula) RunFormula(*typed.cell.Record());
    (void)ValueToText(typed.cell);
    ReleaseValue(typed.cell);
    ClearError();
  }
  ResetEngine();
  return 0;
}
