// Saves that other processes, kills and links cannot spoil: two writers at once, a writer killed
// mid-save, a link planted where the temporary file goes, a calculator opened through a link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "document/calculator_file.h"
#include "tests/document/document_test_support.h"

namespace kavel {
namespace {

using testing_support::DocumentTest;

class SavingTest : public DocumentTest {
 protected:
  static constexpr int kFields = 3000;

  // A calculator large enough that two saves overlap.
  void FillAndSave() {
    for (int i = 0; i < kFields; ++i) {
      InputField& field = AddInput(u"input" + FromUtf8(std::to_string(i)));
      Type(field, u"12345");
    }
    ASSERT_TRUE(SaveCalculator(*calculator));
  }

  // Forks a process that saves the calculator `saves` times (forever when 0) and exits 0 when
  // every save succeeded.
  pid_t StartSaver(int saves) {
    const pid_t child = fork();
    if (child == 0) {
      for (int i = 0; saves == 0 || i < saves; ++i) {
        if (!SaveCalculator(*calculator)) _exit(1);
      }
      _exit(0);
    }
    return child;
  }

  static int ExitStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Only one calculator lives at a time: the one under test is replaced by the file's, as it
  // was left on disk. True when the file loaded completely.
  bool Reload(const std::filesystem::path& path) {
    DestroyCalculator(calculator);
    calculator = CreateCalculator(FromUtf8(path.string()));
    const bool loaded = LoadCalculator(*calculator);
    calculator->EnsureForm();
    return loaded;
  }

  void ExpectWholeFile() {
    EXPECT_TRUE(Reload(folder / "test.ca")) << TheErrorSlot().code;
    EXPECT_EQ(calculator->form->fields.size(), static_cast<std::size_t>(kFields));
    ClearError();
  }
};

TEST_F(SavingTest, TwoWritersAtOnceBothSucceedAndTheLastRenameWins) {
  FillAndSave();
  for (int round = 0; round < 5; ++round) {
    const pid_t first = StartSaver(8);
    const pid_t second = StartSaver(8);
    EXPECT_EQ(ExitStatus(first), 0);
    EXPECT_EQ(ExitStatus(second), 0);
    ExpectWholeFile();
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no leftovers
}

TEST_F(SavingTest, AWriterKilledMidSaveLeavesAWholeFileAndLaterSavesWork) {
  FillAndSave();
  for (int round = 0; round < 8; ++round) {
    const pid_t saver = StartSaver(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
    kill(saver, SIGKILL);
    ExitStatus(saver);
    ExpectWholeFile();
  }
  EXPECT_TRUE(SaveCalculator(*calculator));
  ExpectWholeFile();
}

TEST_F(SavingTest, ALinkPlantedBesideTheFileIsNeverWrittenThrough) {
  const std::filesystem::path victim = folder / "victim.txt";
  testing_support::WriteFileBytes(victim, {'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(victim, folder / "test.ca.kavel-saving");
  std::filesystem::create_symlink(
      victim, folder / ("test.ca.kavel-saving-" + std::to_string(getpid()) + "-0"));
  AddInput(u"x");
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_EQ(testing_support::ReadFileBytes(victim), (testing_support::Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / "test.ca")));
}

TEST_F(SavingTest, SavingThroughALinkWritesTheFileItNamesAndKeepsTheLink) {
  std::filesystem::create_directory(folder / "real");
  std::filesystem::create_directory(folder / "links");
  const struct {
    const char* what;
    std::filesystem::path link;
    std::filesystem::path pointsTo;  // as written in the link
    std::filesystem::path file;      // the file it names in the end
  } cases[] = {
      {"relative", folder / "links" / "a.ca", "../real/a.ca", folder / "real" / "a.ca"},
      {"absolute", folder / "links" / "b.ca", folder / "real" / "b.ca", folder / "real" / "b.ca"},
      {"a chain", folder / "links" / "c.ca", "a.ca", folder / "real" / "a.ca"},
      {"to no file yet", folder / "links" / "d.ca", "../real/d.ca", folder / "real" / "d.ca"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_symlink(c.pointsTo, c.link);
    DestroyCalculator(calculator);
    calculator = CreateCalculator(FromUtf8(c.file.string()));
    calculator->EnsureForm();
    InputField& amount = AddInput(u"amount");
    Type(amount, u"1");
    if (std::string(c.what) != "to no file yet") {
      ASSERT_TRUE(SaveCalculator(*calculator));
    }

    SetCalculatorPath(*calculator, FromUtf8(c.link.string()));
    Type(amount, u"2");
    ASSERT_TRUE(SaveCalculator(*calculator));
    EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    EXPECT_EQ(std::filesystem::read_symlink(c.link), c.pointsTo);
    ASSERT_TRUE(Reload(c.file));
    EXPECT_EQ(calculator->variables.entries.at(0).value.Double(), 2);
  }
}

}  // namespace
}  // namespace kavel
