// kavelcalc-cli's calculator files as the system has them: a name is bytes, whatever they are,
// and a FIFO or a device named as the calculator is refused at once instead of waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cli_folder_test.h"

namespace kavel {
namespace {

using testing::CliOutcome;

// Runs the program on calculator paths that are unusual to the file system and checks that it
// neither renames a file nor waits on one. The fixture's Cli puts this limit in seconds on each
// run, and a run reported with status 137 is taken as hung. Calculators lists the .ca files in the
// folder, so a test can see that a command left exactly the file it was given.
constexpr int kDeadlineSeconds = 20;

class CliFilesTest : public testing::CliFolderTest {
 protected:
  // Hides the base class's Cli, so the tests here get the deadline without naming it; the call
  // inside has to be qualified to reach the base version.
  CliOutcome Cli(std::vector<std::string> args) const {
    return CliFolderTest::Cli(std::move(args), kDeadlineSeconds);
  }

  // The calculator files in the folder, by their names' bytes.
  std::vector<std::string> Calculators() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".ca") names.push_back(entry.path().string());
    }
    return names;
  }
};

TEST_F(CliFilesTest, ANameThatIsNotUtf8IsImportedRunAndExportedUnderItsOwnBytes) {
  std::ofstream(folder / "in.json")
      << R"({"fields": [{"kind": "InputField", "title": "A:", "name": "a", "input": "5"},
                        {"kind": "ComputedField", "title": "Twice:", "name": "b", "formula": "=a*2"}]})";
  // The byte 0xff occurs in no UTF-8 text. The hyphen also ends the hex escape, which would
  // otherwise take in a following c.
  const std::string name = File("\xff-calc.ca");
  const CliOutcome imported = Cli({"import", File("in.json"), name});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(Calculators(), std::vector<std::string>{name});

  const CliOutcome run = Cli({"run", name, "--set", "a=6", "--save"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "A:\t6\nTwice:\t12\n");
  const CliOutcome exported = Cli({"export", name});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("\"=a*2\""), std::string::npos);
  // Checked again after --save: writing back must not leave a second .ca file under a converted
  // name.
  EXPECT_EQ(Calculators(), std::vector<std::string>{name});
}

TEST_F(CliFilesTest, ACalculatorThatIsNoRegularFileIsRefusedAtOnce) {
  // Nobody opens the other end of this FIFO, so a plain open for reading would block until the
  // deadline.
  const std::string fifo = File("fifo.ca");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(folder / "in.csv") << "a\n1\n";
  const std::vector<std::vector<std::string>> commands = {
      {"run", fifo},
      {"export", fifo},
      {"table", fifo, "--input", File("in.csv")},
      {"run", "/dev/zero"},
      {"run", folder.string()},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    const CliOutcome outcome = Cli(command);
    EXPECT_EQ(outcome.status, 1) << (outcome.status == 137 ? "hung" : "");
    EXPECT_EQ(outcome.err, command[0] + ": File open error: " + command[1] + "\n");
  }
}

}  // namespace
}  // namespace kavel
