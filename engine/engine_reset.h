// ResetEngine: the engine-wide state back to what a new calculator finds.
#pragma once

namespace kavel {

enum class ResetKeeps { Nothing, PendingError };

// Releases the current variables' values and empties their list, frees the tables and both
// pools, readies the interpreter and clears the error slot. A caller that still has to report a pending error keeps
// it, as when a calculator is created after the previous one failed to save.
void ResetEngine(ResetKeeps keeps = ResetKeeps::Nothing);

}  // namespace kavel
