// Field: the common part of the three field kinds: the pending input a view reports, the bound
// variable, default names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/calculator.h"
#include "document/field_view.h"
#include "engine/value_cell.h"

namespace kavel {

class RecordWriter;
class RecordReader;

// What a field is, for code that must treat the kinds apart (controls, JSON, the editors).
enum class FieldKind { Input, Computed, Combo };

class Field {
 public:
  explicit Field(Form& owner) : form(owner) {}
  virtual ~Field() = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  virtual FieldKind Kind() const = 0;
  // The field's value becomes its pending input and is shown by its view.
  virtual void ShowValue() = 0;
  // The user's edits, reported by the view or made by a program that has none: the line now
  // holds this text, the list selects this item. A kind that takes no such input ignores them.
  virtual void EditText(std::u16string_view) {}
  virtual void PickItem(int) {}
  // The pending input into the variable; an input that does not fit leaves its error pending.
  virtual void ReadInput() {}
  // Writes the whole record (tag, length, body); reads only the body, the loader having read
  // the tag and the length.
  virtual void WriteRecord(RecordWriter& out) const = 0;
  virtual void ReadBody(RecordReader& in) = 0;
  // The window makes the view, the field takes it.
  virtual void AttachView(std::unique_ptr<FieldView> view);
  // The pending input emptied (a combobox: its first item).
  virtual void ClearInput() {}
  virtual bool IsClearable() const { return true; }
  virtual bool AcceptsFunctionInsert() const { return false; }
  void DestroyView() { view_.reset(); }

  // The text the view shows for the field's value.
  virtual std::u16string DisplayText() const = 0;
  // The name the field editors give when the user leaves the name empty: input4, computed0...
  std::u16string DefaultName() const;

  FieldView* View() const { return view_.get(); }
  // The field's variable, or none while it has no (valid) index.
  Variable* BoundVariable() const;

  Form& form;
  std::u16string title;
  std::int32_t variableIndex = -1;

 protected:
  virtual std::u16string_view DefaultNamePrefix() const = 0;
  // Reads a variable index from a file: -1 or an index of the list, else error 13.
  std::int32_t ReadVariableIndex(RecordReader& in) const;

  std::unique_ptr<FieldView> view_;
};

// Runs the formula once and gives the destination a copy of its result, releasing what the
// destination held.
void StoreFormulaResult(FormulaRecord& record, ValueCell& destination);

}  // namespace kavel
