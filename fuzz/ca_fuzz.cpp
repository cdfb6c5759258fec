// Calculator files, end to end: load the bytes (every block verified on the way, field
// properties' formulas too), recalculate, walk everything an export shows, explain every field,
// run the examples, then save and load the result again, which must succeed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "document/calculator.h"
#include "document/calculator_file.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/examples.h"
#include "document/explanation.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "document/input_field.h"
#include "document/table_field.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "formula/value_text.h"
#include "functions/catalogue.h"

namespace {

using namespace kavel;

void ExportWalk(const Calculator& calculator) {
  for (const Variable& variable : calculator.variables.entries) {
    (void)ValueToText(variable.value);
    if (variable.value.type == ValueType::Formula)
      (void)ValueToText(variable.value.Record()->result);
  }
  for (const auto& field : calculator.form->fields) {
    (void)field->DisplayText();
    (void)field->DefaultName();
    (void)field->properties.validWhen.Text();
    (void)field->properties.visibleWhen.Text();
    VisitField(
        *field, [](const InputField&) {}, [](const ComboField& combo) { (void)combo.ItemText(); },
        [](const ComputedField&) {},
        [](const TableField& table) {
          for (int row = 0; row < table.Cells().Rows(); ++row) {
            for (int column = 0; column < table.Cells().Columns(); ++column)
              (void)table.CellText(row, column);
          }
        });
  }
  ClearError();  // the printer may report a formula too complex to print
}

bool Read(Calculator& calculator, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return false;
  FileStream stream(file);
  return ReadCalculator(calculator, stream);
}

struct MemoryFile {
  char* bytes = nullptr;
  std::size_t size = 0;
  ~MemoryFile() { std::free(bytes); }
};

}  // namespace

// Once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kavel::InstallFunctionEvaluators();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool locale = (LoadLocaleInfoFor("en_US"), true);
  (void)locale;
  ClearError();
  auto calculator = CreateCalculator(u"/nonexistent/fuzz.ca");
  Read(*calculator, data, size);
  calculator->EnsureForm();
  ClearError();
  Recalculate(*calculator);
  ClearError();
  CommitInputs(*calculator->form);  // every field's rules checked
  ClearError();
  ExportWalk(*calculator);
  for (const auto& field : calculator->form->fields) (void)Explain(*field);
  (void)RunExamples(*calculator);
  ClearError();

  MemoryFile saved;
  FileStream out(open_memstream(&saved.bytes, &saved.size));
  // Every text read from a file fits in one again.
  if (!WriteCalculator(*calculator, out) || !out.Close()) __builtin_trap();
  auto again = CreateCalculator(u"/nonexistent/again.ca");
  if (!Read(*again, reinterpret_cast<const std::uint8_t*>(saved.bytes), saved.size)) {
    __builtin_trap();  // a calculator that was kept must always read back
  }
  ClearError();
  return 0;
}
