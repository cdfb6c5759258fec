// The table command's CSV reader: any bytes as the input. Read in small pieces, from a file or fed
// as a page feeds it, it must give what it gives in one piece (records, the result that ended
// them, the problem), and the records it read, written back with AppendCsvField, must read back
// the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/csv.h"
#include "fuzz/memory_file.h"

namespace {

using kavel::AppendCsvField;
using kavel::CsvReader;
using kavel::CsvRecord;
using kavel::fuzzing::MemoryFile;

// The output starts with one, so that a first field starting with these bytes is not taken for it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Reading {
  std::vector<std::vector<std::string>> records;
  CsvReader::Result last = CsvReader::Result::End;
  std::string problem;

  bool operator==(const Reading&) const = default;
};

Reading ReadAll(std::string_view bytes, std::size_t bufferBytes) {
  const int fd = MemoryFile(bytes);
  CsvReader reader(fd, bufferBytes);
  Reading reading;
  CsvRecord record;
  while ((reading.last = reader.Next(record)) == CsvReader::Result::Record) {
    std::vector<std::string>& fields = reading.records.emplace_back();
    for (std::size_t i = 0; i < record.Size(); ++i) fields.emplace_back(record.Field(i));
  }
  reading.problem = reader.Problem();
  close(fd);
  return reading;
}

// Each piece handed over when the reader asks for more, as the published page does.
Reading ReadFed(std::string_view bytes, std::size_t pieceBytes) {
  CsvReader reader;
  Reading reading;
  CsvRecord record;
  std::size_t fed = 0;
  for (;;) {
    reading.last = reader.Next(record);
    if (reading.last == CsvReader::Result::NeedsInput) {
      if (fed < bytes.size()) {
        reader.Feed(bytes.substr(fed, pieceBytes));
        fed += pieceBytes;
      } else {
        reader.EndInput();
      }
      continue;
    }
    if (reading.last != CsvReader::Result::Record) break;
    std::vector<std::string>& fields = reading.records.emplace_back();
    for (std::size_t i = 0; i < record.Size(); ++i) fields.emplace_back(record.Field(i));
  }
  reading.problem = reader.Problem();
  return reading;
}

std::string Written(const std::vector<std::vector<std::string>>& records) {
  std::string out(kByteOrderMark);
  for (const std::vector<std::string>& fields : records) {
    // A lone empty field written bare would be a blank line, which holds no record.
    if (fields.size() == 1 && fields[0].empty()) {
      out += "\"\"\n";
      continue;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += ',';
      AppendCsvField(out, fields[i]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Pieces of 3 to 17 bytes: records, quotes, CRLF pairs and the byte order mark all get cut.
  const std::size_t pieceBytes = 3 + size % 15;
  const Reading whole = ReadAll(bytes, std::size_t{64} << 10);
  if (ReadAll(bytes, pieceBytes) != whole) __builtin_trap();
  if (ReadFed(bytes, pieceBytes) != whole) __builtin_trap();
  const Reading again = ReadAll(Written(whole.records), pieceBytes);
  if (again.records != whole.records || again.last != CsvReader::Result::End) __builtin_trap();
  return 0;
}
