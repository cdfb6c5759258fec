// A calculator's examples: named cases of the texts typed into its inputs and the texts its
// fields should then show, which are its tests. Run from the calculator as it stands, recorded
// from what it holds now.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

class Calculator;
class Form;

// A field by its variable's name (letter case ignored, as --set names fields) and a text.
struct ExampleEntry {
  std::u16string name;
  std::u16string text;
  bool operator==(const ExampleEntry&) const = default;
};

// The inputs are typed into their input lines (a combobox: the item with that text is picked),
// the calculator committed, and each field of expect must show its text. Entries are kept in
// the order of their names' code points, the order a JSON document keeps its members in, so a
// calculator is stored as the same bytes however its examples were made.
struct Example {
  std::u16string name;
  std::vector<ExampleEntry> inputs;
  std::vector<ExampleEntry> expect;
  bool operator==(const Example&) const = default;
};

// Puts the entries in their order.
void SortEntries(std::vector<ExampleEntry>& entries);
// The first of the entries (or examples) whose names are the same but for letter case, or none.
const ExampleEntry* RepeatedName(const std::vector<ExampleEntry>& entries);
const Example* RepeatedName(const std::vector<Example>& examples);
// The example of this name, letter case ignored, or none.
Example* FindExample(std::vector<Example>& examples, std::u16string_view name);

// A field whose text is not the one expected.
struct ExampleDifference {
  std::u16string field;
  std::u16string expected;
  std::u16string shown;
};

// What running an example found: why it could not run (an input or expectation naming no field,
// an item no combobox has, an input the commit refused), or the fields that show other texts
// than expected, in form order.
struct ExampleResult {
  std::vector<std::u16string> problems;
  std::vector<ExampleDifference> differences;
  bool Passed() const { return problems.empty() && differences.empty(); }
};

// Each example of the calculator, run from the calculator as it stands; afterwards it holds and
// shows what it did before, and no field's view heard of the runs.
std::vector<ExampleResult> RunExamples(Calculator& calculator);
std::size_t PassedCount(const std::vector<ExampleResult>& results);

// What the fields hold now as an example of this name: each input line's text and each
// combobox's item as inputs, each computed field's text as expected; a field without a name, a
// combobox without a selection, and a field whose name an earlier field has, are left out.
Example RecordExample(const Form& form, std::u16string name);

// What an example records: the example, or why the commit refused an input.
struct RecordedExample {
  std::optional<Example> example;
  std::u16string problem;
};
// Commits what the fields hold, once edit (when given) has typed into them, without showing
// anything, and records that as RecordExample does: an example that matches what it records.
// Afterwards the calculator holds and shows what it did before. edit answers its own problem,
// or none.
using ExampleEdit = std::function<std::optional<std::u16string>(Form&)>;
RecordedExample RecordCommittedExample(Calculator& calculator, std::u16string name,
                                       const ExampleEdit& edit = {});

}  // namespace kavel
