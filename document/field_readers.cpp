/*
 * Answers which fields' formulas read a given field's variable by walking compiled formula code
 * rather than formula text. FieldsReading goes through the form's fields, FormulasRead picks the
 * formulas to search by the kind of field, and ReadsVariable looks for a variable instruction with
 * the wanted index.
 */
#include "document/field_readers.h"

#include <cstdint>

#include "document/combo_field.h"
#include "document/computed_field.h"
#include "document/input_field.h"
#include "engine/opcodes.h"
#include "engine/pools.h"

namespace kavel {
namespace {

bool ReadsVariable(const ValueCell& cell, std::int32_t index) {
  // A negative code index is never looked up: such a formula counts as reading nothing.
  if (cell.type != ValueType::Formula || cell.Record()->code < 0) return false;
  const std::span<const std::uint8_t> code = Codes().Code(cell.Record()->code);
  bool reads = false;
  ForEachInstruction(code, [&](std::size_t at, std::uint8_t op) {
    // Stopping at the first match matters, since reads is assigned anew at each instruction and a
    // later one would set it back to false.
    reads = op == OpVariable && ReadU16(&code[at + 1]) == index;
    return !reads;
  });
  return reads;
}

// An input line keeps no formula: a typed one runs once and leaves its result.
bool FormulasRead(const Field& field, std::int32_t index) {
  bool reads = false;
  VisitField(
      field, [](const InputField&) {},
      [&](const ComboField& combo) {
        for (const ComboItem& item : combo.items) reads = reads || ReadsVariable(item.value, index);
      },
      [&](const ComputedField& computed) {
        const Variable* variable = computed.BoundVariable();
        reads = variable != nullptr && ReadsVariable(variable->value, index);
      });
  return reads;
}

}  // namespace

std::vector<const Field*> FieldsReading(const Form& form, const Field& read) {
  std::vector<const Field*> readers;
  if (read.BoundVariable() == nullptr) return readers;
  for (const auto& field : form.fields) {
    if (field.get() != &read && FormulasRead(*field, read.variableIndex)) {
      readers.push_back(field.get());
    }
  }
  return readers;
}

}  // namespace kavel
