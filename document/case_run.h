// Cases run one after another on a calculator, each from the calculator as it stood when the run
// began: its texts typed into their fields and committed as the OK command does, without showing
// anything. What table does for each row and test for each example.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "engine/error_slot.h"

namespace kavel {

class Field;

// Why a case's commit took nothing: the message, and the field whose input failed (none for a
// circular reference).
struct CommitProblem {
  const Field* field = nullptr;
  std::u16string message;
  bool namesField = false;  // the message's own words name the field (a broken rule)
};

class CaseRun {
 public:
  // Takes note of the calculator as it stands: what every variable shows, the text each input
  // line and the item each combobox last took and what they hold now, which fields are shown,
  // the circular-reference flag and the pending error, which the run clears for its cases.
  explicit CaseRun(Calculator& calculator);
  // Puts back everything noted: the fields hold what they held, and their views heard of nothing.
  ~CaseRun();
  CaseRun(const CaseRun&) = delete;
  CaseRun& operator=(const CaseRun&) = delete;

  // The calculator as noted, each line holding the text it last took, each combobox its item:
  // where every case starts.
  void Start();
  // The text typed into an input line, or the item with this text picked in a combobox; none, or
  // the problem when it has no such item. A computed field takes no input and ignores it.
  static std::optional<std::u16string> Edit(Field& field, std::u16string_view text);
  // Reads every field's input and evaluates the formulas as a commit does, showing nothing. None
  // when the commit took everything; else why not, the error cleared.
  std::optional<CommitProblem> Commit();

 private:
  // What a field held when the run began, and what a case starts from.
  struct NotedField {
    Field* field = nullptr;
    bool visible = true;
    std::optional<std::u16string> typedText;  // an input line's: the text it last took
    std::u16string pending;                   // an input line's: what it holds now
    std::u16string start;                     // and the text it shows: what a case starts from
    int picked = -1;                          // a combobox's pending item
    int selected = -1;                        // and the one it last took
  };

  void RestoreValues();

  Calculator& calculator_;
  std::vector<ValueCell> values_;  // what each variable showed: a formula's result, else its value
  std::vector<NotedField> fields_;
  bool circularReference_;
  ErrorSlot error_;
};

// The text given to the first field bound to a variable called name (letter case ignored), as
// Edit gives it: what run --set and the examples do. None, or the problem: no field has the
// name, it is a computed field, or a combobox has no item of the text.
std::optional<std::u16string> EditNamed(const FieldIndex& fields, std::u16string_view name,
                                        std::u16string_view text);
// The same for the field found for the name (none: no field has it).
std::optional<std::u16string> EditField(Field* field, std::u16string_view name,
                                        std::u16string_view text);

}  // namespace kavel
