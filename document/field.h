// Field: the common part of the three field kinds, their default names, and the select-all
// switch of input lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/calculator.h"
#include "document/field_control.h"
#include "engine/value_cell.h"

namespace kavel {

class RecordWriter;
class RecordReader;

// What a field is, for code that must treat the kinds apart (controls, JSON, the editors).
enum class FieldKind { Input, Computed, Combo };

class Field : public ControlSink {
 public:
  explicit Field(Form& owner) : form(owner) {}
  ~Field() override = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  // ControlSink. A field has nothing to read, ignores focus and leaves Enter alone unless its
  // kind says otherwise.
  void ReadControl() override {}
  void OnFocusChanged(bool) override {}
  bool OnEnterKey() override { return false; }

  virtual FieldKind Kind() const = 0;
  // Puts the field's value into its control.
  virtual void ShowValue() = 0;
  // Writes the whole record (tag, length, body); reads only the body, the loader having read
  // the tag and the length.
  virtual void WriteRecord(RecordWriter& out) const = 0;
  virtual void ReadBody(RecordReader& in) = 0;
  // The field's part of CreateControl: the window makes the control, the field takes it.
  virtual void AttachControl(std::unique_ptr<FieldControl> control);
  virtual void ReadSelection() {}
  virtual void ClearInput() {}
  virtual bool IsClearable() const { return true; }
  virtual bool AcceptsFunctionInsert() const { return false; }
  void DestroyControl() { control_.reset(); }

  // The text the control shows for the field's value.
  virtual std::u16string DisplayText() const = 0;
  // The name the field editors give when the user leaves the name empty: input4, computed0...
  std::u16string DefaultName() const;

  FieldControl* Control() const { return control_.get(); }
  // The field's variable, or none while it has no (valid) index.
  Variable* BoundVariable() const;

  Form& form;
  std::u16string title;
  std::int32_t variableIndex = -1;

 protected:
  virtual std::u16string_view DefaultNamePrefix() const = 0;
  // Reads a variable index from a file: -1 or an index of the list, else error 13.
  std::int32_t ReadVariableIndex(RecordReader& in) const;

  std::unique_ptr<FieldControl> control_;
};

// Runs the formula once and gives the destination a copy of its result, releasing what the
// destination held.
void StoreFormulaResult(FormulaRecord& record, ValueCell& destination);

// On at start; a commit that moves the focus to a failing field switches it off so that the
// caret it placed survives the next focus gain, which switches it on again.
bool SelectAllOnFocus();
void SetSelectAllOnFocus(bool on);

}  // namespace kavel
