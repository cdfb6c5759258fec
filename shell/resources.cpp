/*
 * Builds the menu rows, dialog templates and texts into the program as constant tables and looks
 * them up by id. The spans and views it returns point into those tables, so they stay valid for
 * the whole run.
 */
#include "shell/resources.h"

#include <algorithm>

namespace kavel {
namespace {

constexpr MenuItemResource kMenus[] = {
#include "resources/menus.inc"
};
static_assert(std::ranges::is_sorted(kMenus, {}, &MenuItemResource::menuId),
              "the rows of a menu are found by binary search: menus in ascending id order");

struct TextRow {
  int id;
  std::u16string_view text;
};

constexpr TextRow kDialogTemplates[] = {
#include "resources/dialogs.inc"
};

constexpr TextRow kAppTexts[] = {
#include "resources/app_texts.inc"
};

std::optional<std::u16string_view> FindText(std::span<const TextRow> rows, int id) {
  const auto found = std::ranges::find(rows, id, &TextRow::id);
  if (found == rows.end()) return std::nullopt;
  return found->text;
}

}  // namespace

std::span<const MenuItemResource> MenuResource(int menuId) {
  // Rows of one menu keep their table order; an unknown id gives an empty span.
  const auto [first, last] =
      std::ranges::equal_range(kMenus, menuId, {}, &MenuItemResource::menuId);
  return {first, last};
}

std::optional<std::u16string_view> DialogTemplate(int id) {
  return FindText(kDialogTemplates, id);
}

std::u16string_view AppText(int id) {
  // An unknown id reads as empty text, whereas DialogTemplate returns nullopt.
  return FindText(kAppTexts, id).value_or(u"");
}

}  // namespace kavel
