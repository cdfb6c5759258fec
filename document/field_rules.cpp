/*
 * Checks a field's value against its rules in two steps and leaves a failure's words as a pending
 * error. CheckInputRules tests the value by itself, while CheckValidWhen runs a formula that may
 * depend on other fields. Both first ask CheckedValue whether the field is to be checked at all,
 * and both report through Fail.
 */
#include "document/field_rules.h"

#include <cmath>
#include <string>

#include "document/field.h"
#include "document/field_kinds.h"
#include "document/input_field.h"
#include "engine/error_slot.h"

namespace kavel {
namespace {

const ValueCell* CheckedValue(const Field& field) {
  if (!field.visible || !TakesRules(field) || !field.properties.HasRules()) return nullptr;
  const Variable* variable = field.BoundVariable();
  return variable != nullptr ? &variable->value : nullptr;
}

bool IsEmptyValue(const ValueCell& value) {
  return value.type == ValueType::Empty ||
         (value.type == ValueType::Text && TextOf(value).empty());
}

// A bound as the field shows a value of its kind.
std::u16string BoundText(const Field& field, double bound) {
  const auto* input = As<InputField>(field);
  const bool dateTime = input != nullptr && input->kind == KindDateTime;
  return FieldValueText(field, dateTime ? DateTimeCell(bound) : NumberCell(bound));
}

// Needs at least one bound: without a minimum it dereferences the maximum unchecked, so BrokenRule
// calls it only when bounded. Bounds of 1 and 10 in a field without a format read "from 1 to 10".
std::u16string RangeWords(const Field& field) {
  const FieldProperties& properties = field.properties;
  if (properties.min && properties.max) {
    return u"from " + BoundText(field, *properties.min) + u" to " +
           BoundText(field, *properties.max);
  }
  if (properties.min) return u"at least " + BoundText(field, *properties.min);
  return u"at most " + BoundText(field, *properties.max);
}

// The words of the first rule the value breaks, or none.
std::optional<std::u16string> BrokenRule(const Field& field, const ValueCell& value) {
  const FieldProperties& properties = field.properties;
  // Emptiness is settled first, so an empty field that is not required passes even with a minimum
  // of 1, rather than failing as no number.
  if (IsEmptyValue(value)) {
    if (properties.required) return u"required";
    return std::nullopt;
  }
  const bool bounded = properties.min || properties.max;
  if (!bounded && !properties.wholeNumber) return std::nullopt;
  if (!value.IsNumeric()) return bounded ? u"a number " + RangeWords(field) : u"a whole number";
  const double x = value.Double();
  if ((properties.min && x < *properties.min) || (properties.max && x > *properties.max)) {
    return RangeWords(field);
  }
  // 2.5 truncates to 2 and so breaks the rule, while -3 passes. A value out of range has already
  // returned with the range words.
  if (properties.wholeNumber && std::trunc(x) != x) return u"a whole number";
  return std::nullopt;
}

// The field's own message when it has one, else the generated words, after the field's label.
void Fail(const Field& field, const std::u16string& words) {
  const std::u16string& said =
      field.properties.invalidMessage.empty() ? words : field.properties.invalidMessage;
  SetErrorText(Message::InputRuleBroken, FieldLabel(field) + u": " + said);
}

}  // namespace

void CheckInputRules(const Field& field) {
  const ValueCell* value = CheckedValue(field);
  if (value == nullptr) return;
  if (const std::optional<std::u16string> broken = BrokenRule(field, *value)) Fail(field, *broken);
}

void CheckValidWhen(const Field& field) {
  if (CheckedValue(field) == nullptr || !field.properties.validWhen.IsSet()) return;
  // Holds gives none for an error value or a text, and none does not equal true, so such a result
  // breaks the rule just as FALSE does.
  if (field.properties.validWhen.Holds() == true) return;
  const PrintedText formula = field.properties.validWhen.Text();
  Fail(field, u"not allowed by " + formula.text);
}

}  // namespace kavel
