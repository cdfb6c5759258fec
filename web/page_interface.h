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

// kp_batch_feed: the next piece of the file, please; the file's rows are done; the header or a
// record stopped the rows.
inline constexpr std::int32_t kPageTableNeedsInput = 1;
inline constexpr std::int32_t kPageTableDone = 0;
inline constexpr std::int32_t kPageTableStopped = -1;

}  // namespace kavel
