// Field: the common part of the three field kinds: the pending input a view reports, the bound
// variable, default names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "document/calculator.h"
#include "document/field_properties.h"
#include "document/field_view.h"
#include "engine/value_cell.h"

namespace kavel {

class RecordWriter;
class RecordReader;
class InputField;
class ComboField;
class ComputedField;

// How a value is shown: in its field's number format, or by the engine's own rule (the
// command line's --raw).
enum class ValueDisplay { Formatted, Raw };

// The field kinds, in the order the Edit Calculator dialog offers them; kFieldKinds
// (document/field_kinds.h) has a row for each.
enum class FieldKind { Input, Combo, Computed };

// Code that treats the kinds apart: Field::Accept calls the overload of the field's own class
// (through VisitField, below); code that needs one kind asks As<KindClass>.
class FieldVisitor {
 public:
  virtual void Visit(InputField& field) = 0;
  virtual void Visit(ComboField& field) = 0;
  virtual void Visit(ComputedField& field) = 0;

 protected:
  ~FieldVisitor() = default;
};

class Field {
 public:
  explicit Field(Form& owner) : form(owner) {}
  virtual ~Field() = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  virtual FieldKind Kind() const = 0;
  virtual void Accept(FieldVisitor& visitor) = 0;
  // The field's value becomes its pending input and is shown by its view.
  virtual void ShowValue() = 0;
  // The user's edits, reported by the view or made by a program that has none: the line now
  // holds this text, the list selects this item. A kind that takes no such input ignores them.
  virtual void EditText(std::u16string_view) {}
  virtual void PickItem(int) {}
  // The pending input into the variable; an input that does not fit leaves its error pending.
  virtual void ReadInput() {}
  // Writes the whole record (tag, length, body); reads only the body, the loader having read
  // the tag and the length. What the body holds replaces what the field held (undo reads a
  // field's record again).
  virtual void WriteRecord(RecordWriter& out) const = 0;
  virtual void ReadBody(RecordReader& in) = 0;
  // The window makes the view, the field takes it.
  virtual void AttachView(std::unique_ptr<FieldView> view);
  // The pending input emptied (a combobox: its first item).
  virtual void ClearInput() {}
  virtual bool IsClearable() const { return true; }
  virtual bool AcceptsFunctionInsert() const { return false; }
  void DestroyView() { view_.reset(); }

  // The text the view shows for the field's value: in the field's format when it has one.
  virtual std::u16string DisplayText() const = 0;
  // The same by the engine's own rule, without the format.
  virtual std::u16string RawDisplayText() const { return DisplayText(); }
  std::u16string ShownText(ValueDisplay display) const {
    return display == ValueDisplay::Raw ? RawDisplayText() : DisplayText();
  }
  // Runs the visibleWhen formula; a change of visible is shown by the view.
  void FollowVisibleWhen();
  // The name the field editors give when the user leaves the name empty: input4, computed0...
  std::u16string DefaultName() const;

  FieldView* View() const { return view_.get(); }
  // The field's variable, or none while it has no (valid) index.
  Variable* BoundVariable() const;

  Form& form;
  std::u16string title;
  std::int32_t variableIndex = -1;
  FieldProperties properties;
  // False while the last recalculation found its visibleWhen false: the field is not shown, and
  // its rules are not checked. Not stored in files.
  bool visible = true;

 protected:
  virtual std::u16string_view DefaultNamePrefix() const = 0;
  // Reads a variable index from a file: -1 or an index of the list, else error 13.
  std::int32_t ReadVariableIndex(RecordReader& in) const;

  std::unique_ptr<FieldView> view_;
};

// Calls whichever of the callables takes the field's own class; there must be one for every
// kind, so a kind left out does not compile. A const field is visited as it is: the callables
// take it by const reference.
template <class... Callables>
void VisitField(Field& field, Callables&&... callables) {
  struct Overloaded : std::remove_reference_t<Callables>... {
    using std::remove_reference_t<Callables>::operator()...;
  };
  struct Adapter final : FieldVisitor {
    explicit Adapter(Overloaded& calls) : calls_(calls) {}
    void Visit(InputField& input) override { calls_(input); }
    void Visit(ComboField& combo) override { calls_(combo); }
    void Visit(ComputedField& computed) override { calls_(computed); }
    Overloaded& calls_;
  };
  Overloaded calls{std::forward<Callables>(callables)...};
  Adapter adapter(calls);
  field.Accept(adapter);
}

template <class... Callables>
void VisitField(const Field& field, Callables&&... callables) {
  VisitField(const_cast<Field&>(field), std::forward<Callables>(callables)...);
}

// The field as the class of its kind when it is of that kind, else nullptr: As<ComboField>(field).
// Each kind's class names its FieldKind as kKind.
template <class KindClass>
KindClass* As(Field& field) {
  return field.Kind() == KindClass::kKind ? static_cast<KindClass*>(&field) : nullptr;
}

template <class KindClass>
const KindClass* As(const Field& field) {
  return field.Kind() == KindClass::kKind ? static_cast<const KindClass*>(&field) : nullptr;
}

// The field as a message names it: its title without the colon that ends most titles, or its
// variable's name when the title is empty.
std::u16string FieldLabel(const Field& field);
// A value as the field shows it: in the field's format when it has one (and its kind shows
// formats), else as the engine shows it.
std::u16string FieldValueText(const Field& field, const ValueCell& value,
                              ValueDisplay display = ValueDisplay::Formatted);

// A number typed as the field shows numbers: through its format ("$1,000.00", "4.5%"), in
// grouped digits ("1,000") or as the engine reads a number; none for any other text.
std::optional<double> NumberAsShown(const Field& field, std::u16string_view text);

// Runs the formula once and gives the destination a copy of its result, releasing what the
// destination held.
void StoreFormulaResult(FormulaRecord& record, ValueCell& destination);

}  // namespace kavel
