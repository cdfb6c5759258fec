// Examples: their order, running them on a case run, recording one.
#include "document/examples.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/calculator.h"
#include "document/case_run.h"
#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/field.h"
#include "document/input_field.h"
#include "document/table_field.h"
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
  std::unordered_set<std::u16string> folded;
  for (const Named& one : named) {
    if (!folded.insert(FoldCase(one.name)).second) return &one;
  }
  return nullptr;
}

// A rule's own words name its field; a kind's check and the like are said of it.
std::u16string ProblemText(const CommitProblem& refused) {
  if (refused.namesField || refused.field == nullptr) return refused.message;
  return FieldLabel(*refused.field) + u": " + refused.message;
}

// The fields of the form by name, and their places in it. Examples name the same fields again
// and again: each name is folded once.
class FormFields {
 public:
  explicit FormFields(const Form& form) : byName_(form) {
    for (std::size_t i = 0; i < form.fields.size(); ++i) places_.emplace(form.fields[i].get(), i);
  }
  Field* Find(const std::u16string& name) const {
    const auto [known, added] = found_.try_emplace(name, nullptr);
    if (added) known->second = byName_.Find(name);
    return known->second;
  }
  std::size_t PlaceOf(const Field* field) const { return places_.at(field); }

 private:
  FieldIndex byName_;
  std::unordered_map<const Field*, std::size_t> places_;
  mutable std::unordered_map<std::u16string, Field*> found_;
};

ExampleResult RunExample(CaseRun& run, const FormFields& fields, const Example& example) {
  ExampleResult result;
  run.Start();
  for (const ExampleEntry& input : example.inputs) {
    if (auto problem = EditField(fields.Find(input.name), input.name, input.text)) {
      result.problems.push_back(std::move(*problem));
    }
  }
  if (!result.problems.empty()) return result;
  if (const std::optional<CommitProblem> refused = run.Commit()) {
    result.problems.push_back(ProblemText(*refused));
    return result;
  }
  // Differences in the order of their fields in the form.
  std::vector<std::pair<std::size_t, ExampleDifference>> differences;
  for (const ExampleEntry& expected : example.expect) {
    const Field* field = fields.Find(expected.name);
    if (field == nullptr) {
      result.problems.push_back(u"no field named " + expected.name);
      continue;
    }
    std::u16string shown = field->DisplayText();
    if (shown == expected.text) continue;
    differences.push_back({fields.PlaceOf(field), {expected.name, expected.text, std::move(shown)}});
  }
  std::ranges::stable_sort(differences, {}, &std::pair<std::size_t, ExampleDifference>::first);
  for (auto& [place, difference] : differences) result.differences.push_back(std::move(difference));
  return result;
}

}  // namespace

// What a file or a document holds is in order already.
void SortEntries(std::vector<ExampleEntry>& entries) {
  if (!std::ranges::is_sorted(entries, NameLess)) std::ranges::stable_sort(entries, NameLess);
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
  const FormFields fields(calculator.EnsureForm());
  CaseRun run(calculator);
  for (const Example& example : calculator.examples) {
    results.push_back(RunExample(run, fields, example));
  }
  return results;
}

std::size_t PassedCount(const std::vector<ExampleResult>& results) {
  return static_cast<std::size_t>(std::ranges::count_if(results, &ExampleResult::Passed));
}

Example RecordExample(const Form& form, std::u16string name) {
  Example example{std::move(name), {}, {}};
  const FieldIndex fields(form);
  for (const auto& field : form.fields) {
    const Variable* variable = field->BoundVariable();
    if (variable == nullptr || fields.Find(variable->name) != field.get()) continue;
    ExampleEntry entry{variable->name, field->DisplayText()};
    VisitField(
        *field, [&](const InputField&) { example.inputs.push_back(std::move(entry)); },
        [&](const ComboField& combo) {
          if (combo.selectedIndex >= 0) example.inputs.push_back(std::move(entry));
        },
        [&](const ComputedField&) { example.expect.push_back(std::move(entry)); },
        [](const TableField&) {});  // a table is no typed input and shows no one text
  }
  SortEntries(example.inputs);
  SortEntries(example.expect);
  return example;
}

RecordedExample RecordCommittedExample(Calculator& calculator, std::u16string name,
                                       const ExampleEdit& edit) {
  CaseRun run(calculator);
  run.Start();
  if (edit) {
    if (std::optional<std::u16string> problem = edit(*calculator.form)) return {{}, *problem};
  }
  if (const std::optional<CommitProblem> refused = run.Commit()) return {{}, ProblemText(*refused)};
  return {RecordExample(*calculator.form, std::move(name)), {}};
}

}  // namespace kavel
