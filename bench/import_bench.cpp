// kavelcalc-cli import and the load of what it saved, for a calculator of 100 000 fields: nine
// input fields with typed text for every computed field naming an earlier one.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "document/calculator.h"
#include "document/calculator_file.h"
#include "engine/error_slot.h"
#include "engine/locale.h"
#include "engine/unicode_text.h"

namespace kavel {
namespace {

// Generates a JSON description in a temporary folder, then times two steps on it: turning it into
// a calculator file, and loading and recalculating that file. Each benchmark makes its own files
// before its loop, and the load benchmark first runs an untimed import, because its input is what
// the import writes.
constexpr int kFieldCount = 100000;
// Compiled code names only the first 65 536 variables.
constexpr int kNameableFields = 50000;

// Field i is "f<i>"; every tenth is computed from an earlier, nameable field.
nlohmann::json ImportDocument() {
  nlohmann::json fields = nlohmann::json::array();
  for (int i = 0; i < kFieldCount; ++i) {
    const std::string name = "f" + std::to_string(i);
    if (i % 10 == 9) {
      // Field 9 names f8, and field 50009 also names f8, since 50008 % 50000 = 8. The number
      // always ends in 8, so it is an input field and computed fields never chain.
      const std::string named = "f" + std::to_string((i - 1) % kNameableFields);
      fields.push_back({{"kind", "ComputedField"}, {"name", name}, {"formula", "=" + named + "*2"}});
    } else {
      fields.push_back({{"kind", "InputField"}, {"name", name}, {"input", std::to_string(i)}});
    }
  }
  // nlohmann reads a list of pairs that each start with a string as an object, here and for the
  // fields above.
  return {{"fieldsStyle", "Auto"}, {"fields", fields}};
}

class ImportFiles {
 public:
  ImportFiles() : folder_(std::filesystem::temp_directory_path() / "kavel-import-bench") {
    std::filesystem::create_directories(folder_);
    // The temporary stream is closed at the end of this statement, so the JSON is complete before
    // an import reads it.
    std::ofstream(Json()) << ImportDocument().dump();
  }
  ~ImportFiles() { std::filesystem::remove_all(folder_); }
  std::string Json() const { return (folder_ / "large.json").string(); }
  std::string Calculator() const { return (folder_ / "large.ca").string(); }

 private:
  std::filesystem::path folder_;
};

void BM_ImportHundredThousandFields(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  const ImportFiles files;
  const std::vector<std::string> args = {files.Json(), files.Calculator()};
  for (auto _ : state) {
    // Each pass saves to the same path, so later passes meet the file of the one before.
    if (cli::ImportCommand(args, false) != cli::kExitOk) state.SkipWithError("import failed");
  }
  state.counters["fields"] = kFieldCount;
}
BENCHMARK(BM_ImportHundredThousandFields)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadHundredThousandFields(benchmark::State& state) {
  LoadLocaleInfoFor("en_US");
  const ImportFiles files;
  if (cli::ImportCommand(std::vector<std::string>{files.Json(), files.Calculator()}, false) !=
      cli::kExitOk) {
    state.SkipWithError("import failed");
  }
  for (auto _ : state) {
    ClearError();
    // A fresh calculator per pass keeps loads independent; destroying it at the end of the body is
    // timed too.
    auto calculator = CreateCalculator(FromUtf8(files.Calculator()));
    if (!LoadCalculator(*calculator)) state.SkipWithError("load failed");
    Recalculate(*calculator);
  }
  state.counters["fields"] = kFieldCount;
}
BENCHMARK(BM_LoadHundredThousandFields)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kavel
