// The calculator document: the open calculator, its form of fields, its names, recalculation and
// the commit of the fields' input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/file_system.h"
#include "engine/interpreter.h"

namespace kavel {

class Field;
class Calculator;

enum class FieldsStyle : std::int32_t { Auto = 0, OneLine = 1, TwoLines = 2 };

// The fields of a calculator, in display order.
class Form {
 public:
  explicit Form(Calculator& owner);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Appends an empty field of the given kind.
  template <class Kind>
  Kind& AddField() {
    auto field = std::make_unique<Kind>(*this);
    Kind& added = *field;
    fields.push_back(std::move(field));
    return added;
  }

  Calculator& calculator;
  std::vector<std::unique_ptr<Field>> fields;
  FieldsStyle fieldsStyle = FieldsStyle::Auto;
};

// The open calculator. Its variables are the engine-wide list the interpreter reads; the
// calculator owns their contents, its form and the engine's two pools for as long as it lives.
class Calculator {
  struct Key {};  // only CreateCalculator makes calculators

 public:
  Calculator(Key, std::u16string_view path);
  ~Calculator();  // what DestroyCalculator does
  Calculator(const Calculator&) = delete;
  Calculator& operator=(const Calculator&) = delete;

  // The form; a calculator without one gets an empty one first.
  Form& EnsureForm();

  std::u16string title;
  std::u16string path;
  VariableList& variables;
  std::unique_ptr<Form> form;
  bool readIncompletely = false;  // its file failed to load and it was not saved since
  // Its file as last loaded or saved; none while neither happened at this path.
  std::optional<FileIdentity> fileOnDisk;

 private:
  friend std::unique_ptr<Calculator> CreateCalculator(std::u16string_view path);
  void Retire();
  bool live_ = true;
};

// Fresh pools, a reset interpreter and an empty calculator for the path. A calculator still
// alive is emptied first, so the new one never shares pools or variables with it.
std::unique_ptr<Calculator> CreateCalculator(std::u16string_view path);
// Frees the form, the fields, the variables and the pools.
void DestroyCalculator(std::unique_ptr<Calculator>& calculator);

// The file name of the path without its extension: what follows the last "/", cut at its
// last ".".
std::u16string TitleFromPath(std::u16string_view path);
// A new path and the title that goes with it (Create Clone); the file there is not yet known.
void SetCalculatorPath(Calculator& calculator, std::u16string_view path);

// Gives the field a variable called name: renames its own when the name is free or already its
// own, else takes over an orphan of that name or appends a new variable.
void BindName(Field& field, std::u16string_view name);
// Removes the field; its variable stays, Empty and orphaned, so compiled code keeps its index.
void DeleteField(Form& form, std::size_t index);

// Evaluates every formula variable once, in list order, follows every field's visibleWhen and
// shows every field's value. A circular reference leaves error 57 pending; a formula that read a
// variable whose field was deleted (its value is !!Ref) leaves error 62 pending, in words that
// name the variable. A commit reports both alike.
void Recalculate(Calculator& calculator);
// Recalculate without showing anything: what a trial runs.
void EvaluateFormulas(VariableList& variables);
// The field whose input a commit could not take, and where in its text the error is.
struct InputFailure {
  Field* field = nullptr;
  std::int32_t position = 0;
};

// Reads every field's pending input into its variable, the focused field's first, each checked
// by its kind and its rules, evaluates the formulas, checks the rules that read other fields
// (validWhen), then follows the fields' visibility and shows their values. The first field that
// fails ends the commit with its error pending and nothing shown, and is the answer. Does
// nothing while an error is pending.
std::optional<InputFailure> CommitInputs(Form& form, Field* focused = nullptr);

// The first variable called name (letter case ignored, orphans included), or -1.
std::int32_t FindVariable(const VariableList& variables, std::u16string_view name);
// The first field, in form order, bound to a variable of this name (letter case ignored), or none.
Field* FieldNamed(Form& form, std::u16string_view name);

}  // namespace kavel
