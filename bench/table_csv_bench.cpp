// A table of 10 000 rows and 32 columns read from CSV: numbers with decimals, whole numbers,
// dates and words, each cell read as an any-value input reads it.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "document/table_text.h"
#include "engine/engine_reset.h"

namespace kavel {
namespace {

// Cells depend only on their row and column, so each run reads the same bytes.
std::string GeneratedCsv(int rows, int columns) {
  std::string csv;
  for (int column = 0; column < columns; ++column)
    csv += (column > 0 ? ",c" : "c") + std::to_string(column);
  csv += '\n';
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (column > 0) csv += ',';
      switch (column % 4) {
        // Row 2, column 4 gives 66.4: 2 * 31 + 4, then the column's last digit.
        case 0: csv += std::to_string(row * 31 + column) + "." + std::to_string(column % 10); break;
        case 1: csv += std::to_string(row); break;
        // The day never passes 28, so it exists in every month; row 13, column 6 gives 2/7/2024.
        case 2: csv += std::to_string(1 + row % 12) + "/" + std::to_string(1 + column % 28) + "/2024"; break;
        default: csv += "item" + std::to_string(row % 97); break;
      }
    }
    csv += '\n';
  }
  return csv;
}

void BM_ReadTableCsv10000x32(benchmark::State& state) {
  ResetEngine();
  const std::string csv = GeneratedCsv(10000, 32);
  // A file in memory gives the reader a real descriptor while keeping the disk out of the timing.
  const int fd = memfd_create("table_csv_bench", MFD_CLOEXEC);
  if (write(fd, csv.data(), csv.size()) != static_cast<ssize_t>(csv.size()))
    return state.SkipWithError("cannot write the CSV");
  for (auto _ : state) {
    // Writing left the offset at the end, and the passes share one descriptor, so each starts by
    // rewinding.
    lseek(fd, 0, SEEK_SET);
    TableRead read = ReadTableCsv(fd);
    if (!read.table) return state.SkipWithError("the CSV does not read");
    benchmark::DoNotOptimize(read.table->Rows());
  }
  close(fd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_ReadTableCsv10000x32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavel
