// The commands of the main window's menu.
#pragma once

namespace kavel {

// Gives each command its own integer id, usable where a constant expression is needed; two equal
// values would make their commands impossible to tell apart.
inline constexpr int kCommandExit = 40024;
inline constexpr int kCommandInsertFunction = 40045;
inline constexpr int kCommandAbout = 40068;
inline constexpr int kCommandOpen = 40075;
inline constexpr int kCommandNew = 40076;
inline constexpr int kCommandEdit = 40077;
inline constexpr int kCommandClearField = 40078;
inline constexpr int kCommandCreateClone = 40093;
inline constexpr int kCommandClearAllFields = 40094;
inline constexpr int kCommandOptions = 40128;

}  // namespace kavel
