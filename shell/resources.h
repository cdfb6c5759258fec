// The application's menus, dialog templates and own texts, addressed by number as the string
// table's texts are (engine/strings.h).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "shell/commands.h"

namespace kavel {

struct MenuItemResource {
  int menuId;
  std::u16string_view popup;  // the menu bar button that opens the item's menu
  Command command;
  std::u16string_view text;
  std::u16string_view shortcut = {};  // as key sequences are listed: "Ctrl+O", "Ctrl+Y; F4"
};

// The items of menu id, in display order; empty when there is no such menu.
std::span<const MenuItemResource> MenuResource(int menuId);
// The caption of dialog template id, or nothing when there is no such template.
std::optional<std::u16string_view> DialogTemplate(int id);
// The application's own text id, or an empty view.
std::u16string_view AppText(int id);
// The own text of the dialogs' Cancel buttons; ui/ui_texts.h holds the ids of the others.
inline constexpr int kCancelButtonText = 52;

}  // namespace kavel
