// The field kinds side by side: per kind its record tag, its name in JSON documents, the text
// that names it in the Edit Calculator dialog, whether its value is checked by input rules and
// how a form gets a new one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "document/field.h"

namespace kavel {

struct FieldKindRow {
  FieldKind kind;
  std::uint16_t recordTag;
  const char* jsonName;
  int labelText;  // an id of resources/app_texts.inc
  bool takesRules;  // a commit checks what it took in against the field's rules
  std::unique_ptr<Field> (*make)(Form& form);
};

inline constexpr std::size_t kFieldKindCount = 3;

// In FieldKind order.
extern const std::array<FieldKindRow, kFieldKindCount> kFieldKinds;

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
