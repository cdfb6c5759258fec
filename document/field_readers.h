// Which fields' formulas read a field: what deleting that field would leave reading nothing.
#pragma once

#include <vector>

namespace kavel {

class Field;
class Form;

// The other fields whose formulas (a computed field's, a combobox item's) read the field's
// variable, in form order; none for a field without a variable.
std::vector<const Field*> FieldsReading(const Form& form, const Field& read);

}  // namespace kavel
