// The JSON import, end to end: any bytes as the document given to `import`. What it accepts it
// saves, and the saved file must load completely. Run with -close_fd_mask=3: every refused
// document is reported on stderr.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "document/calculator.h"
#include "document/calculator_file.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/unicode_text.h"
#include "functions/catalogue.h"

namespace {

using namespace kavel;

std::string ScratchPath(const char* extension) {
  return "/tmp/kavel-import-fuzz-" + std::to_string(getpid()) + extension;
}

}  // namespace

// Once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kavel::InstallFunctionEvaluators();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool locale = (LoadLocaleInfoFor("en_US"), true);
  (void)locale;
  const std::string json = ScratchPath(".json");
  const std::string saved = ScratchPath(".ca");
  std::ofstream(json, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                              static_cast<std::streamsize>(size));
  unlink(saved.c_str());
  if (cli::ImportCommand(std::vector<std::string>{json, saved}, false) == cli::kExitOk) {
    ClearError();
    auto calculator = CreateCalculator(FromUtf8(saved));
    if (!LoadCalculator(*calculator)) __builtin_trap();
  }
  ClearError();
  return 0;
}
