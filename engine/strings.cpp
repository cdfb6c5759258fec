// The string table, kept sorted by id and searched by binary search.
#include "engine/strings.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "engine/error_slot.h"

namespace kavel {
namespace {

struct StringRow {
  int id;
  std::u16string_view text;
};

constexpr StringRow kStringTable[] = {
#include "resources/string_table.inc"
};

static_assert(std::ranges::adjacent_find(kStringTable, std::ranges::greater_equal{},
                                         &StringRow::id) == std::end(kStringTable),
              "the string table is looked up by binary search: ids strictly ascending");

// Ids 2000 to 2999 hold the messages; other codes must not reach the rest of the table.
constexpr int kMessageCodeLimit = 1000;

constexpr bool IsMessage(const StringRow& row) {
  return row.id >= kMessageBaseId && row.id < kMessageBaseId + kMessageCodeLimit;
}

// The messages on their own, what the engine itself shows: a program that never asks for
// another text (the published page's engine) carries none of the function descriptions.
constexpr auto kMessages = [] {
  std::array<StringRow, std::ranges::count_if(kStringTable, IsMessage)> messages{};
  std::ranges::copy_if(kStringTable, messages.begin(), IsMessage);
  return messages;
}();

std::u16string_view Lookup(std::span<const StringRow> rows, int id) {
  const auto found = std::ranges::lower_bound(rows, id, {}, &StringRow::id);
  if (found == rows.end() || found->id != id) return {};
  return found->text;
}

}  // namespace

std::u16string_view StringResource(int id) { return Lookup(kStringTable, id); }

std::u16string MessageText(int code) {
  if (code >= 0 && code < kMessageCodeLimit) {
    if (const auto text = Lookup(kMessages, kMessageBaseId + code); !text.empty()) {
      return std::u16string(text);
    }
  }
  const std::string number = std::to_string(code);
  return u"Error no. " + std::u16string(number.begin(), number.end());
}

std::u16string MessageText(int code, std::u16string_view name) {
  std::u16string text = MessageText(code);
  if (const std::size_t mark = text.find(u"%s"); mark != std::u16string::npos) {
    text.replace(mark, 2, name);
  }
  return text;
}

std::u16string ErrorMessage(const ErrorSlot& slot) {
  return slot.text.empty() ? MessageText(slot.code) : slot.text;
}

}  // namespace kavel
