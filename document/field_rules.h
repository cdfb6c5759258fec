// The rules a commit checks a field's value against (its minimum and maximum, whole numbers, a
// value required, a formula that must hold), and how their failure is worded.
#pragma once

namespace kavel {

class Field;

// Checks the value the field's read took in against the bounds, whole numbers and required:
// what needs no other field. A broken rule leaves InputRuleBroken pending with its words.
// Fields that take no input, hidden fields and fields without a variable pass.
void CheckInputRules(const Field& field);
// Runs its validWhen formula, once every formula has been evaluated with the new inputs; a
// result other than true breaks the rule as above.
void CheckValidWhen(const Field& field);

}  // namespace kavel
