// The calculator document: Calculator, Form, FieldsStyle, CreateCalculator, DestroyCalculator,
// TitleFromPath, SetCalculatorPath, BindName, DeleteField, Recalculate, EvaluateFormulas,
// CommitInputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

  // The field whose control has the keyboard focus, or none.
  Field* FocusedField() const;
  // Shows and clears the pending error through the window's reporter, when one is set.
  void ReportPendingError() const;

  Calculator& calculator;
  std::vector<std::unique_ptr<Field>> fields;
  FieldsStyle fieldsStyle = FieldsStyle::Auto;
  std::function<void()> reportError;  // set by the window that shows the form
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

// Evaluates every formula variable once, in list order, and shows every field's value. A
// circular reference leaves error 57 pending.
void Recalculate(Calculator& calculator);
// Recalculate without showing anything: what a trial runs.
void EvaluateFormulas(VariableList& variables);
// Reads the fields into their variables and recalculates; a field that fails gets the focus and
// the caret at the error, and nothing is recalculated. Does nothing while an error is pending.
void CommitInputs(Form& form, Field* focused);

// The first variable called name (letter case ignored, orphans included), or -1.
std::int32_t FindVariable(const VariableList& variables, std::u16string_view name);

}  // namespace kavel
