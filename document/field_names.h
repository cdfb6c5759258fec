// What a message about a name that matched nothing says to do, in the words every command and
// the published page's CSV batch share: the close names or the names to choose from.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/calculator.h"
#include "document/combo_field.h"
#include "document/field.h"

namespace kavel {

// The first ten names, then how many more.
std::string ListOf(std::span<const std::u16string> names);
// "NAME. Did you mean amount?" with the names close to it, or "NAME; name one of a, b, c" when
// none is: how a message about a name that matched nothing says what to do.
std::string WithNamesToChoose(const std::string& problem, std::string_view name,
                              std::span<const std::u16string> names);
// The names of the fields the predicate takes (or of every field bound to a name), in form order.
template <class Predicate>
std::vector<std::u16string> FieldNames(const Form& form, Predicate takes);
std::vector<std::u16string> FieldNames(const Form& form);
// Every field but a computed one: the fields --set and table columns name.
bool TakesInput(const Field& field);
// The combobox has no item of that text: its items, to choose from.
std::string NoItemProblem(const ComboField& combo, std::string_view text);

template <class Predicate>
std::vector<std::u16string> FieldNames(const Form& form, Predicate takes) {
  std::vector<std::u16string> names;
  for (const auto& field : form.fields) {
    const Variable* variable = field->BoundVariable();
    if (variable != nullptr && takes(*field)) names.push_back(variable->name);
  }
  return names;
}

}  // namespace kavel
