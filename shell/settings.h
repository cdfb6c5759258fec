// The values kept between runs, under organisation "Kavel" and application "KavelCalc": LastCalc
// (the calculator open when the main window went), AppWndText (the main window's text),
// UsedFn (RecentFunctions), WindowGeometry (the main window's size and place) and PublishLive
// (the last choice of Publish as Web Page: results follow typing), in one INI file. A value that is
// missing or cannot be read gives its default; one that cannot be written is not written, and
// nothing is reported either way. Nothing waits without bound: a store that is not a regular file
// is neither read nor written, and a write gives up after a second under another writer's lock.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavel {

inline constexpr int kRecentFunctionCount = 10;
// Function numbers, most recent first; -1 marks an empty entry.
using RecentFunctions = std::array<std::int32_t, kRecentFunctionCount>;
inline constexpr RecentFunctions kNoRecentFunctions = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

std::u16string ReadLastCalc();
void WriteLastCalc(std::u16string_view path);
std::u16string ReadAppWndText();
void WriteAppWndText(std::u16string_view text);
// UsedFn holds the list as 40 bytes, little-endian. A shorter value replaces the start of the
// list; a longer one is not read.
RecentFunctions ReadRecentFunctions();
void WriteRecentFunctions(const RecentFunctions& functions);
// As the window saves it; empty when there is none.
QByteArray ReadWindowGeometry();
void WriteWindowGeometry(const QByteArray& geometry);
// False unless the value is true.
bool ReadPublishLive();
void WritePublishLive(bool live);

}  // namespace kavel
