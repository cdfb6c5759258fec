// Tables read from CSV: any bytes as the file. Either a table comes out, within the limits, whose
// cells written back as CSV (their display texts, quoted) read back as a table of the same shape
// and names, or a problem is reported; and with nothing pending before, nothing is left pending.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/csv.h"
#include "document/table_text.h"
#include "engine/engine_reset.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/unicode_text.h"
#include "formula/value_text.h"
#include "functions/catalogue.h"
#include "fuzz/memory_file.h"

namespace {

using namespace kavel;
using fuzzing::MemoryFile;

TableRead Read(std::string_view bytes) {
  const int fd = MemoryFile(bytes);
  TableRead read = ReadTableCsv(fd);
  close(fd);
  return read;
}

// Every cell as the text it shows, an apostrophe before it so it reads back as that text. A byte
// order mark comes first, so that a first name starting with one is not taken for it.
std::string Written(const Table& table) {
  std::string out = "\xEF\xBB\xBF";
  for (int column = 0; column < table.Columns(); ++column) {
    if (column > 0) out += ',';
    AppendCsvField(out, ToUtf8(table.ColumnNames()[static_cast<std::size_t>(column)]));
  }
  out += '\n';
  for (int row = 0; row < table.Rows(); ++row) {
    for (int column = 0; column < table.Columns(); ++column) {
      if (column > 0) out += ',';
      AppendCsvField(out, "'" + ToUtf8(ValueToText(table.Cell(row, column)).text));
    }
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LoadLocaleInfoFor("en_US");
  InstallFunctionEvaluators();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetEngine();
  const TableRead read = Read({reinterpret_cast<const char*>(data), size});
  if (ErrorPending()) __builtin_trap();
  if (!read.table) {
    if (read.problem.empty()) __builtin_trap();
    return 0;
  }
  const Table& table = *read.table;
  if (table.Columns() < 1 || table.Columns() > kMaxTableColumns ||
      table.Rows() > MaxTableRows(table.Columns()))
    __builtin_trap();
  // A header whose only field is empty is a blank line, which holds no record.
  if (table.Columns() == 1 && table.ColumnNames()[0].empty()) return 0;
  const TableRead again = Read(Written(table));
  if (!again.table || again.table->Rows() != table.Rows() ||
      again.table->Columns() != table.Columns())
    __builtin_trap();
  for (int column = 0; column < table.Columns(); ++column) {
    const auto at = static_cast<std::size_t>(column);
    if (again.table->ColumnNames()[at] != table.ColumnNames()[at]) __builtin_trap();
  }
  return 0;
}
