// The numbers the page engine's exports answer with and the page's script reads: the page writer
// writes them into the script, so that neither restates the other's.
#pragma once

#include <cstdint>

namespace kavel {

// kp_commit: every field committed.
inline constexpr std::int32_t kPageCommitted = -1;
// kp_commit: an error of no field (a circular reference).
inline constexpr std::int32_t kPageFailedInNoField = -2;
// A field index that names no field: kp_kind's and kp_find's answer, kp_commit's "none focused".
inline constexpr std::int32_t kPageNoField = -1;

}  // namespace kavel
