// The calculator's properties record: its entries, and the examples' layout.
#include "document/calculator_properties.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "document/calculator.h"
#include "document/records.h"

namespace kavel {
namespace {

// A new property takes the next id; an entry's value is read by its id alone.
enum CalculatorPropertyId : std::uint16_t {
  // u32 count; per example its counted-string name, then its inputs and its expectations, each
  // a u32 count and per entry a counted-string field name and text.
  PropertyExamples = 1,
};

void WriteEntries(RecordWriter& out, const std::vector<ExampleEntry>& entries) {
  out.U32(static_cast<std::uint32_t>(entries.size()));
  for (const ExampleEntry& entry : entries) {
    out.CountedString(entry.name);
    out.CountedString(entry.text);
  }
}

void WriteExamples(RecordWriter& out, const std::vector<Example>& examples) {
  out.U32(static_cast<std::uint32_t>(examples.size()));
  for (const Example& example : examples) {
    out.CountedString(example.name);
    WriteEntries(out, example.inputs);
    WriteEntries(out, example.expect);
  }
}

// Each read takes bytes of the file, so a count larger than the file holds ends at its end.
std::vector<ExampleEntry> ReadEntries(RecordReader& in) {
  std::vector<ExampleEntry> entries;
  const std::uint32_t count = in.U32();
  for (std::uint32_t i = 0; i < count && !in.Failed(); ++i) {
    ExampleEntry entry;
    entry.name = in.CountedString();
    entry.text = in.CountedString();
    if (entry.name.empty()) in.Fail();
    entries.push_back(std::move(entry));
  }
  SortEntries(entries);
  return entries;
}

std::vector<Example> ReadExamples(RecordReader& in) {
  std::vector<Example> examples;
  const std::uint32_t count = in.U32();
  for (std::uint32_t i = 0; i < count && !in.Failed(); ++i) {
    Example example;
    example.name = in.CountedString();
    if (example.name.empty()) in.Fail();
    example.inputs = ReadEntries(in);
    example.expect = ReadEntries(in);
    examples.push_back(std::move(example));
  }
  if (RepeatedName(examples) != nullptr) in.Fail();
  return examples;
}

}  // namespace

bool HasCalculatorProperties(const Calculator& calculator) {
  return !calculator.examples.empty();
}

void WriteCalculatorProperties(RecordWriter& out, const Calculator& calculator) {
  if (!HasCalculatorProperties(calculator)) return;
  out.Record(TagCalculatorProperties, [&calculator](RecordWriter& body) {
    body.U16(1);
    body.Entry(PropertyExamples,
               [&calculator](RecordWriter& value) { WriteExamples(value, calculator.examples); });
  });
}

// Nothing of an unsound record is kept.
void ReadCalculatorPropertiesBody(RecordReader& in, Calculator& calculator) {
  std::optional<std::vector<Example>> examples;
  in.Entries([&](std::uint16_t id, std::uint32_t length) {
    if (id == PropertyExamples) examples = ReadExamples(in);
    else in.Skip(length);  // a property of a newer build
  });
  if (examples && !in.Failed()) calculator.examples = std::move(*examples);
}

}  // namespace kavel
