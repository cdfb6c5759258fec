// A test that gives kavelcalc-cli files in a folder of its own, named after the test and removed
// after it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"

namespace kavel::testing {

class CliFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(CliProgram())) GTEST_SKIP() << "kavelcalc-cli is not built";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id too: test runs of other checkouts may share the temporary folder.
    folder = std::filesystem::path(::testing::TempDir()) /
             (std::string(test->test_suite_name()) + "-" + test->name() + "-" +
              std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Runs the program in en_US; with a deadline, a hang is killed and fails the test.
  CliOutcome Cli(std::vector<std::string> args, int deadlineSeconds = 0) const {
    args.insert(args.begin(), {"--locale", "en_US"});
    return RunCli(args, folder, deadlineSeconds);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder / name, std::ios::binary) << text;
    return File(name);
  }
  std::string File(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
};

}  // namespace kavel::testing
