// The field kinds side by side: per kind its record tag, its name in JSON documents, the text
// that names it in the Edit Calculator dialog, whether its value is checked by input rules and
// shown in a number format, and how a form gets a new one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "document/field.h"
#include "document/records.h"

namespace kavel {

struct FieldKindRow {
  FieldKind kind;
  std::uint16_t recordTag;
  const char* jsonName;
  int labelText;  // an id of resources/app_texts.inc
  bool takesRules;    // a commit checks what it took in against the field's rules
  bool showsFormat;   // its value is shown in the field's number format
  std::unique_ptr<Field> (*make)(Form& form);
};

// An empty field of the kind's class (defined for each kind in field_kinds.cpp).
template <class KindClass>
std::unique_ptr<Field> MakeField(Form& form);

// In FieldKind order.
inline constexpr std::array kFieldKinds = {
    FieldKindRow{FieldKind::Input, TagInputField, "InputField", 26, true, true,
                 MakeField<InputField>},
    FieldKindRow{FieldKind::Combo, TagComboField, "ComboField", 27, true, false,
                 MakeField<ComboField>},
    FieldKindRow{FieldKind::Computed, TagComputedField, "ComputedField", 28, false, true,
                 MakeField<ComputedField>},
};
inline constexpr std::size_t kFieldKindCount = kFieldKinds.size();

const FieldKindRow& KindRow(FieldKind kind);
// The row of the kind whose fields are stored under the tag, or none.
const FieldKindRow* KindRowForTag(std::uint16_t tag);
// The row of the kind of that JSON name, or none.
const FieldKindRow* KindRowNamed(std::string_view jsonName);

// Whether a commit checks the field's value against its rules: the kinds that take input.
bool TakesRules(const Field& field);

// Appends an empty field of the kind.
Field& AddField(Form& form, FieldKind kind);

}  // namespace kavel
