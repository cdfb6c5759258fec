/*
 * Builds the message parts that tell a user which names or items could have been meant.
 * WithNamesToChoose tries a close match first and falls back to the list from ListOf, which
 * NoItemProblem uses as well for a combobox's items. Names are UTF-16 in the form and become UTF-8
 * as they enter a message.
 */
#include "document/field_names.h"

#include "document/computed_field.h"
#include "engine/unicode_text.h"
#include "formula/hints.h"

namespace kavel {

std::string ListOf(std::span<const std::u16string> names) {
  constexpr std::size_t kListed = 10;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < kListed; ++i) {
    if (i > 0) list += ", ";
    list += ToUtf8(names[i]);
  }
  // Twelve names give the first ten and then " and 2 more"; exactly ten give no tail.
  if (names.size() > kListed) list += " and " + std::to_string(names.size() - kListed) + " more";
  return list;
}

std::string WithNamesToChoose(const std::string& problem, std::string_view name,
                              std::span<const std::u16string> names) {
  if (const std::u16string hint = DidYouMean(FromUtf8(name), names); !hint.empty()) {
    return problem + ". " + ToUtf8(hint);
  }
  // With neither a close name nor any name to list, the problem is returned unchanged.
  if (names.empty()) return problem;
  return problem + "; name one of " + ListOf(names);
}

std::vector<std::u16string> FieldNames(const Form& form) {
  // Fields without a bound variable are still left out, as the template checks that before the
  // predicate.
  return FieldNames(form, [](const Field&) { return true; });
}

bool TakesInput(const Field& field) {
  return As<ComputedField>(field) == nullptr;
}

std::string NoItemProblem(const ComboField& combo, std::string_view text) {
  const Variable* variable = combo.BoundVariable();
  // Unnamed, the combobox goes by its title, or "()" for none, as the CLI's labels read.
  const std::string name = variable != nullptr ? ToUtf8(variable->name)
                           : !combo.title.empty() ? ToUtf8(combo.title)
                                                  : std::string("()");
  std::string problem = name + " has no item \"" + std::string(text) + "\"";
  std::vector<std::u16string> items;
  for (const ComboItem& item : combo.items) items.push_back(item.text);
  return items.empty() ? problem : problem + "; choose one of " + ListOf(items);
}

}  // namespace kavel
