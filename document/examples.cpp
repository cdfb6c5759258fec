// Examples: their order, running them on a case run, recording one.
#include "document/examples.h"

#include <algorithm>
#include <optional>

#include "document/calculator.h"
#include "document/case_run.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/input_field.h"
#include "engine/locale.h"

namespace kavel {
namespace {

// UTF-16 units compare as code points once the surrogates are moved above the units that follow
// them, U+E000 to U+FFFF.
char32_t CodePointOrder(char16_t unit) {
  if (unit < 0xD800) return unit;
  return unit >= 0xE000 ? unit - 0x800 : unit + 0x2000;
}

bool NameLess(const ExampleEntry& a, const ExampleEntry& b) {
  return std::ranges::lexicographical_compare(a.name, b.name, {}, CodePointOrder, CodePointOrder);
}

template <class Named>
const Named* FirstRepeated(const std::vector<Named>& named) {
  for (auto later = named.begin(); later != named.end(); ++later) {
    const auto same = [&](const Named& earlier) {
      return CompareIgnoringCase(earlier.name, later->name) == 0;
    };
    if (std::any_of(named.begin(), later, same)) return &*later;
  }
  return nullptr;
}

// Differences in the order of their fields in the form.
std::size_t FormIndex(const Form& form, const Field* field) {
  const auto at = std::ranges::find(form.fields, field, [](const auto& owned) { return owned.get(); });
  return static_cast<std::size_t>(at - form.fields.begin());
}

ExampleResult RunExample(CaseRun& run, Form& form, const Example& example) {
  ExampleResult result;
  run.Start();
  for (const ExampleEntry& input : example.inputs) {
    if (auto problem = EditNamed(form, input.name, input.text)) {
      result.problems.push_back(std::move(*problem));
    }
  }
  if (!result.problems.empty()) return result;
  if (const std::optional<CommitProblem> refused = run.Commit()) {
    const bool named = refused->namesField || refused->field == nullptr;
    result.problems.push_back(named ? refused->message
                                    : FieldLabel(*refused->field) + u": " + refused->message);
    return result;
  }
  std::vector<std::pair<std::size_t, ExampleDifference>> differences;
  for (const ExampleEntry& expected : example.expect) {
    const Field* field = FieldNamed(form, expected.name);
    if (field == nullptr) {
      result.problems.push_back(u"no field named " + expected.name);
      continue;
    }
    std::u16string shown = field->DisplayText();
    if (shown == expected.text) continue;
    differences.push_back(
        {FormIndex(form, field), {expected.name, expected.text, std::move(shown)}});
  }
  std::ranges::stable_sort(differences, {}, &std::pair<std::size_t, ExampleDifference>::first);
  for (auto& [index, difference] : differences) result.differences.push_back(std::move(difference));
  return result;
}

}  // namespace

void SortEntries(std::vector<ExampleEntry>& entries) {
  std::ranges::stable_sort(entries, NameLess);
}

const ExampleEntry* RepeatedName(const std::vector<ExampleEntry>& entries) {
  return FirstRepeated(entries);
}

const Example* RepeatedName(const std::vector<Example>& examples) {
  return FirstRepeated(examples);
}

Example* FindExample(std::vector<Example>& examples, std::u16string_view name) {
  const auto found = std::ranges::find_if(
      examples, [name](const Example& example) { return CompareIgnoringCase(example.name, name) == 0; });
  return found != examples.end() ? &*found : nullptr;
}

std::vector<ExampleResult> RunExamples(Calculator& calculator) {
  std::vector<ExampleResult> results;
  if (calculator.examples.empty()) return results;
  Form& form = calculator.EnsureForm();
  CaseRun run(calculator);
  for (const Example& example : calculator.examples) {
    results.push_back(RunExample(run, form, example));
  }
  return results;
}

std::size_t PassedCount(const std::vector<ExampleResult>& results) {
  return static_cast<std::size_t>(std::ranges::count_if(results, &ExampleResult::Passed));
}

Example RecordExample(const Form& form, std::u16string name) {
  Example example{std::move(name), {}, {}};
  for (const auto& field : form.fields) {
    const Variable* variable = field->BoundVariable();
    if (variable == nullptr || FieldNamed(form, variable->name) != field.get()) {
      continue;
    }
    ExampleEntry entry{variable->name, field->DisplayText()};
    VisitField(
        *field, [&](const InputField&) { example.inputs.push_back(std::move(entry)); },
        [&](const ComboField& combo) {
          if (combo.selectedIndex >= 0) example.inputs.push_back(std::move(entry));
        },
        [&](const ComputedField&) { example.expect.push_back(std::move(entry)); });
  }
  SortEntries(example.inputs);
  SortEntries(example.expect);
  return example;
}

}  // namespace kavel
