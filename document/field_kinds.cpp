// The field kinds' factories; the rows, checked against FieldKind when compiled.
#include "document/field_kinds.h"

#include <algorithm>

#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"

namespace kavel {

template <class KindClass>
std::unique_ptr<Field> MakeField(Form& form) {
  return std::make_unique<KindClass>(form);
}
// The header only declares the template, yet its table holds pointers to these three functions; a
// new kind needs its instantiation here too.
template std::unique_ptr<Field> MakeField<InputField>(Form& form);
template std::unique_ptr<Field> MakeField<ComboField>(Form& form);
template std::unique_ptr<Field> MakeField<ComputedField>(Form& form);

// KindRow indexes the table by the enum's number without a search, so a row out of order would
// give one kind another's tag and factory. The check stops the build instead.
constexpr bool RowsInKindOrder() {
  for (std::size_t i = 0; i < kFieldKinds.size(); ++i) {
    if (static_cast<std::size_t>(kFieldKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(RowsInKindOrder(), "row i of kFieldKinds is FieldKind i");

const FieldKindRow& KindRow(FieldKind kind) {
  return kFieldKinds[static_cast<std::size_t>(kind)];
}

const FieldKindRow* KindRowForTag(std::uint16_t tag) {
  // Tags come from outside the enum, so they are searched for, and an unknown one gives nullptr.
  const auto row = std::find_if(kFieldKinds.begin(), kFieldKinds.end(),
                                [tag](const FieldKindRow& kind) { return kind.recordTag == tag; });
  return row != kFieldKinds.end() ? &*row : nullptr;
}

const FieldKindRow* KindRowNamed(std::string_view jsonName) {
  const auto row =
      std::find_if(kFieldKinds.begin(), kFieldKinds.end(),
                   [jsonName](const FieldKindRow& kind) { return jsonName == kind.jsonName; });
  return row != kFieldKinds.end() ? &*row : nullptr;
}

bool TakesRules(const Field& field) {
  return KindRow(field.Kind()).takesRules;
}

Field& AddField(Form& form, FieldKind kind) {
  // The list holds fields by pointer, so the returned reference is to the field itself, not to the
  // list's slot.
  form.fields.push_back(KindRow(kind).make(form));
  return *form.fields.back();
}

}  // namespace kavel
