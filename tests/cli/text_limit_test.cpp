// kavelcalc-cli where texts grow: every text holds at most 65535 UTF-16 units, what a file can
// store; a longer result is !!Val, a longer input is refused, and running out of memory is
// reported, never a crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/cli_folder_test.h"

#if defined(__SANITIZE_ADDRESS__)
#define KAVEL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVEL_UNDER_ASAN 1
#endif
#endif

namespace kavel {
namespace {

using testing::CliOutcome;

class TextLimitTest : public testing::CliFolderTest {
 protected:
  // A calculator imported from these fields (JSON objects).
  std::string Imported(const char* name, const std::vector<std::string>& fields) const {
    std::string json = R"({"fields": [)";
    for (const std::string& field : fields) json += (json.back() == '[' ? "" : ",") + field;
    const std::string source = Write("in.json", json + "]}");
    const std::string calculator = File(name);
    const CliOutcome imported = Cli({"import", source, calculator});
    EXPECT_EQ(imported.status, 0) << imported.err;
    return calculator;
  }
};

std::string Computed(const std::string& name, const std::string& formula) {
  return R"({"kind": "ComputedField", "title": ")" + name + R"(", "name": ")" + name +
         R"(", "formula": ")" + formula + R"("})";
}

std::string Input(const std::string& name, const std::string& input) {
  return R"({"kind": "InputField", "title": ")" + name + R"(", "name": ")" + name +
         R"(", "input": ")" + input + R"("})";
}

// Each line of `run`'s output: the title, a tab and the display text.
std::vector<std::pair<std::string, std::string>> Lines(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    lines.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return lines;
}

// Runs kavelcalc-cli with its address space limited to `bytes`; stdout is dropped.
CliOutcome RunCliWithAddressSpace(std::vector<std::string> args, rlim_t bytes,
                                  const std::filesystem::path& scratch) {
  const std::string program = testing::CliProgram().string();
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto errors = scratch / "limited-stderr.txt";
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{bytes, bytes};
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (setrlimit(RLIMIT_AS, &limit) != 0 || out < 0 || err < 0) _exit(125);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(126);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {code, "", testing::ReadWholeFile(errors)};
}

// Thousands of fields that each hold a text near the limit need more memory than the process
// may have: the recalculation runs out and says so.
TEST_F(TextLimitTest, RunningOutOfMemoryIsReportedNotACrash) {
#ifdef KAVEL_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the lowered limit allows";
#endif
  std::vector<std::string> fields = {
      R"({"kind": "InputField", "title": "reps", "name": "reps", "input": "0"})",
      Computed("base", "=Rept(\\\"x\\\",reps)")};
  std::string joined = "=base";
  for (int i = 1; i < 65; ++i) joined += "&base";
  fields.push_back(Computed("big", joined));
  for (int i = 0; i < 3000; ++i) {
    fields.push_back(Computed("g" + std::to_string(i), "=big&\\\"" + std::to_string(i) + "\\\""));
  }
  const std::string calculator = Imported("grow.ca", fields);
  const CliOutcome outcome =
      RunCliWithAddressSpace({"run", calculator, "--set", "reps=999"}, 300u << 20, folder);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("Out of memory"), std::string::npos) << outcome.err;
}

// Twenty fields, each the one before joined with itself: the doubling stops at the limit with
// !!Val at once, a text of exactly 65535 units shows in full, and saving keeps every unit.
TEST_F(TextLimitTest, SelfDoublingFieldsStopAtTheLimitWithErrorValues) {
  std::vector<std::string> fields = {Input("seed", std::string(64, 's'))};
  for (int i = 1; i <= 20; ++i) {
    const std::string previous = i == 1 ? "seed" : "d" + std::to_string(i - 1);
    fields.push_back(Computed("d" + std::to_string(i), "=" + previous + "&" + previous));
  }
  fields.push_back(Computed("edge", "=d9&Left(d9,32767)"));
  const std::string calculator = Imported("doubling.ca", fields);

  const CliOutcome run = Cli({"run", calculator, "--save"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 22u);
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    const std::string& shown = lines[static_cast<std::size_t>(i)].second;
    if (i < 10) EXPECT_EQ(shown, std::string(64u << i, 's'));
    else EXPECT_EQ(shown, "!!Val");  // 64 << 10 is 65536 units
  }
  EXPECT_EQ(lines[21].second, std::string(65535, 's'));
  EXPECT_EQ(Cli({"run", calculator}).out, run.out);
}

TEST_F(TextLimitTest, TypedTextsOverTheLimitAreRefused) {
  const std::string atLimit(65535, 'x');
  const std::string overLimit(65536, 'x');
  const std::string message =
      "s: Text is longer than 65535 characters (typed \"" + std::string(60, 'x') + "…\")\n";

  const std::string refused = Write("long.json", R"({"fields": [)" + Input("s", overLimit) + "]}");
  const CliOutcome import = Cli({"import", refused, File("long.ca")});
  EXPECT_EQ(import.status, 1);
  EXPECT_EQ(import.err, "import: " + message);
  EXPECT_FALSE(std::filesystem::exists(folder / "long.ca"));

  const std::string calculator = Imported("t.ca", {Input("s", atLimit), Computed("n", "=Len(s)")});
  const std::string saved = testing::ReadWholeFile(calculator);
  const CliOutcome set = Cli({"run", calculator, "--set", "s=" + overLimit, "--save"});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err, "run: " + message);
  EXPECT_EQ(testing::ReadWholeFile(calculator), saved);
  // An apostrophe keeps a text a text and is not counted.
  const CliOutcome quoted = Cli({"run", calculator, "--set", "s='" + atLimit});
  EXPECT_EQ(quoted.status, 0) << quoted.err;
  EXPECT_EQ(Lines(quoted.out).at(1).second, "65535");
}

// A file stores a title or an item of at most 65535 units: a longer one fails the import, which
// writes no file, and does not replace a calculator already there.
TEST_F(TextLimitTest, TitlesAndItemsTooLongToStoreFailTheImport) {
  const std::string tooLong(70000, 't');
  const std::string fields[] = {
      R"({"kind": "InputField", "title": ")" + tooLong + R"(", "name": "s"})",
      R"({"kind": "ComboField", "title": "c", "name": "c", "items": ")" + tooLong + R"(::1"})",
  };
  for (const std::string& field : fields) {
    SCOPED_TRACE(field.substr(0, 40));
    const std::string source = Write("long.json", R"({"fields": [)" + field + "]}");
    const CliOutcome fresh = Cli({"import", source, File("fresh.ca")});
    EXPECT_EQ(fresh.status, 1);
    EXPECT_NE(fresh.err.find("Text is longer than 65535 characters"), std::string::npos)
        << fresh.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "fresh.ca"));

    const std::string calculator = Imported("kept.ca", {Input("s", "1")});
    const std::string before = testing::ReadWholeFile(calculator);
    EXPECT_EQ(Cli({"import", source, calculator}).status, 1);
    EXPECT_EQ(testing::ReadWholeFile(calculator), before);
  }
}

}  // namespace
}  // namespace kavel
