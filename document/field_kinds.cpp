// The rows of the field kinds, checked against FieldKind when compiled.
#include "document/field_kinds.h"

#include <algorithm>

#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "document/records.h"

namespace kavel {
namespace {

template <class Kind>
std::unique_ptr<Field> Make(Form& form) {
  return std::make_unique<Kind>(form);
}

}  // namespace

constexpr std::array<FieldKindRow, kFieldKindCount> kFieldKinds = {{
    {FieldKind::Input, TagInputField, "InputField", 26, true, Make<InputField>},
    {FieldKind::Combo, TagComboField, "ComboField", 27, true, Make<ComboField>},
    {FieldKind::Computed, TagComputedField, "ComputedField", 28, false, Make<ComputedField>},
}};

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
  form.fields.push_back(KindRow(kind).make(form));
  return *form.fields.back();
}

}  // namespace kavel
