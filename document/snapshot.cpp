#include "document/snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "document/calculator_file.h"
#include "document/field.h"
#include "document/file_stream.h"
#include "document/records.h"
#include "engine/engine_reset.h"
#include "engine/error_slot.h"

namespace kavel {
namespace {

// The error slot as it was before, whatever the body leaves in it: a snapshot reports nothing of
// its own, and reading one must not stop at an error that was pending before.
template <class Body>
auto KeepingErrorSlot(Body&& body) {
  const ErrorSlot before = std::exchange(TheErrorSlot(), {});
  auto result = body();
  TheErrorSlot() = before;
  return result;
}

// What write(FileStream&) writes to memory; none when it answers false.
template <class Write>
std::optional<std::vector<std::uint8_t>> WrittenBytes(Write&& write) {
  return KeepingErrorSlot([&write]() -> std::optional<std::vector<std::uint8_t>> {
    char* buffer = nullptr;
    std::size_t size = 0;
    bool written = false;
    {
      FileStream stream(open_memstream(&buffer, &size));
      written = write(stream) && stream.Close();
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    if (written && buffer != nullptr) {
      const auto* begin = reinterpret_cast<const std::uint8_t*>(buffer);
      bytes.emplace(begin, begin + size);
    }
    std::free(buffer);
    return bytes;
  });
}

template <class Read>
void ReadBytes(std::vector<std::uint8_t> bytes, Read&& read) {
  KeepingErrorSlot([&] {
    FileStream stream(fmemopen(bytes.data(), bytes.size(), "rb"));
    read(stream);
    return true;
  });
}

}  // namespace

std::optional<CalculatorSnapshot> TakeSnapshot(const Calculator& calculator) {
  auto bytes = WrittenBytes(
      [&calculator](FileStream& stream) { return WriteCalculator(calculator, stream); });
  if (!bytes) return std::nullopt;
  return CalculatorSnapshot{std::move(*bytes)};
}

// Fields first (combobox items own values), then the variables and the pools, as when a
// calculator goes; the calculator's own data comes back with the rest.
void RestoreSnapshot(Calculator& calculator, const CalculatorSnapshot& snapshot) {
  // The old fields go once the form no longer lists them: their views may tell the window.
  if (calculator.form != nullptr) {
    std::vector<std::unique_ptr<Field>> going;
    going.swap(calculator.form->fields);
  }
  calculator.examples.clear();
  ReadBytes(snapshot.bytes, [&calculator](FileStream& stream) {
    ResetEngine();
    ReadCalculator(calculator, stream);
  });
  calculator.EnsureForm();
}

// The variable's record, then the field's, in the order a file holds them: a field whose record
// puts its own value into its variable (a table's range) has the last word.
std::optional<FieldSnapshot> TakeFieldSnapshot(const Field& field) {
  auto bytes = WrittenBytes([&field](FileStream& stream) {
    RecordWriter out(stream);
    if (const Variable* variable = field.BoundVariable()) WriteVariableRecord(out, *variable);
    field.WriteRecord(out);
    return !out.Failed();
  });
  if (!bytes) return std::nullopt;
  return FieldSnapshot{std::move(*bytes)};
}

// The headers are skipped: the variable is the field's own, and the field knows its kind.
void RestoreFieldSnapshot(Field& field, const FieldSnapshot& snapshot) {
  ReadBytes(snapshot.bytes, [&field](FileStream& stream) {
    RecordReader in(stream);
    VariableList& variables = field.form.calculator.variables;
    if (Variable* variable = field.BoundVariable()) {
      in.Skip(kRecordHeaderSize);
      Variable stored;
      ReadVariableBody(in, stored);
      ReleaseValue(variable->value);
      variable->value = stored.value;
      variable->orphaned = stored.orphaned;
      if (variable->name != stored.name) {
        variables.entries.Rename(static_cast<std::size_t>(field.variableIndex), stored.name);
      }
    }
    in.Skip(kRecordHeaderSize);
    field.ReadBody(in);
    in.CheckVariablesNamed(variables.entries.size());
  });
}

}  // namespace kavel
