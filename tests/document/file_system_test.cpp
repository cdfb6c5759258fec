// Files as the system has them: names that are bytes, things at a path that are no regular file,
// links another user planted in a shared folder, and a file changed by another program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "document/calculator_file.h"
#include "document/file_system.h"
#include "engine/unicode_text.h"
#include "tests/document/document_test_support.h"
#include "tests/support/exit_status_within.h"
#include "tests/support/planted_link.h"

namespace kavel {
namespace {

using testing_support::Bytes;
using testing_support::DocumentTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using testing::ExitStatusWithin;

TEST(PathBytesTest, EveryByteSequenceComesBackUnchanged) {
  const std::string cases[] = {
      "plain.ca",
      "caf\xc3\xa9.ca",
      "\xf0\x9f\x98\x80.ca",           // outside the basic plane
      "\xff.ca",                        // never UTF-8
      "a\xff\xfe b\x80",                // several stray bytes
      "\xed\xb2\x80",                   // a surrogate written as UTF-8
      "\xc0\xaf",                       // an overlong slash
      "\xf4\x90\x80\x80",               // past U+10FFFF
      "cut \xe2\x82",                   // a sequence cut short
      "\xef\xbf\xbd.ca",                // U+FFFD itself
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(PathBytes(PathFromBytes(bytes)), bytes) << bytes;
  }
  EXPECT_EQ(PathFromBytes("caf\xc3\xa9"), u"caf\u00e9");
  EXPECT_EQ(PathFromBytes("\xff"), u"\xdcff");
  EXPECT_EQ(PathBytes(u"\xd800"), "\xef\xbf\xbd");  // a lone surrogate no byte stands for
}

class FileSystemTest : public DocumentTest {
 protected:
  std::u16string NativePath(const std::string& name) const {
    return PathFromBytes((folder / name).native());
  }

  // Replaces the calculator under test with the one in the file; true when it loaded completely.
  bool Reload(std::u16string_view path) {
    DestroyCalculator(calculator);
    calculator = CreateCalculator(path);
    const bool loaded = LoadCalculator(*calculator);
    calculator->EnsureForm();
    return loaded;
  }
};

TEST_F(FileSystemTest, ANameThatIsNotUtf8IsWrittenAndReadUnderItsOwnBytes) {
  const std::string name = "\xff-calc.ca";
  SetCalculatorPath(*calculator, NativePath(name));
  Type(AddInput(u"amount"), u"7");
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / name));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  ASSERT_TRUE(Reload(NativePath(name)));
  EXPECT_EQ(calculator->variables.entries.at(0).value.Double(), 7);
}

// A FIFO with no writer would block an ordinary open for ever; a device or a folder is no
// calculator either. Each is "File open error" at once.
TEST_F(FileSystemTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((folder / "fifo.ca").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder.ca");
  std::filesystem::create_symlink(folder / "fifo.ca", folder / "link-to-fifo.ca");
  const std::filesystem::path cases[] = {folder / "fifo.ca", folder / "link-to-fifo.ca",
                                         folder / "folder.ca", "/dev/zero", "/dev/null"};
  for (const auto& path : cases) {
    const std::optional<int> status = ExitStatusWithin(std::chrono::seconds(10), [&] {
      ClearError();
      const bool loaded = Reload(PathFromBytes(path.native()));
      return !loaded && TheErrorSlot().code == static_cast<std::int32_t>(Message::FileOpenError)
                 ? 0
                 : 1;
    });
    EXPECT_EQ(status, std::optional<int>(0)) << path << (status ? "" : " hung");
  }
}

// A save replaces only a regular file: renamed over a FIFO (or a device) it would take that
// name's place, which someone else may be waiting on.
TEST_F(FileSystemTest, ASaveOverWhatIsNoRegularFileIsRefused) {
  ASSERT_EQ(mkfifo((folder / "fifo.ca").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder.ca");
  for (const char* name : {"fifo.ca", "folder.ca"}) {
    SCOPED_TRACE(name);
    SetCalculatorPath(*calculator, NativePath(name));
    ClearError();
    EXPECT_FALSE(SaveCalculator(*calculator));
    EXPECT_EQ(TheErrorSlot().code, static_cast<std::int32_t>(Message::FileCreationError));
    ClearError();
  }
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo.ca"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.ca"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

// As the kernel does for links in sticky folders that everyone may write to: a link is followed
// only when it is ours, or the folder's owner made it, or the folder is not such a folder.
TEST_F(FileSystemTest, ALinkAnotherUserPlantedInASharedStickyFolderIsNotWrittenThrough) {
  using testing::kFolderOwner;
  using testing::kPlanter;
  const struct {
    const char* what;
    mode_t folderMode;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"planted in a shared sticky folder", 01777, kPlanter, false},
      {"made by the folder's owner", 01777, kFolderOwner, true},
      {"our own", 01777, geteuid(), true},
      {"in a folder that is not sticky", 0777, kPlanter, true},
      {"in a sticky folder only its owner writes", 01755, kPlanter, true},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path victim = folder / ("victim" + std::to_string(round) + ".ca");
    WriteFileBytes(victim, {'k', 'e', 'e', 'p'});
    const auto link = testing::PlantLink(folder / ("shared" + std::to_string(round++)),
                                         "planted.ca", victim, c.linkOwner, kFolderOwner,
                                         c.folderMode);
    if (!link) GTEST_SKIP() << "files of another user cannot be made here (the test needs root)";

    SetCalculatorPath(*calculator, PathFromBytes(link->native()));
    ClearError();
    EXPECT_EQ(SaveCalculator(*calculator), c.followed);
    if (c.followed) {
      EXPECT_NE(ReadFileBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
    } else {
      EXPECT_EQ(TheErrorSlot().code, static_cast<std::int32_t>(Message::FileCreationError));
      EXPECT_EQ(ReadFileBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
      EXPECT_TRUE(std::filesystem::is_symlink(*link));
    }
    ClearError();
  }
}

// Sets the file's time of last change, so that a rewrite is seen whatever the clock's grain.
void Touch(const std::filesystem::path& path, std::time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(FileSystemTest, AFileChangedByAnotherProgramIsSeenUntilTheNextLoadOrSave) {
  const std::filesystem::path file = folder / "test.ca";
  EXPECT_FALSE(FileChangedOnDisk(*calculator)) << "nothing known yet";
  Type(AddInput(u"amount"), u"1");
  ASSERT_TRUE(SaveCalculator(*calculator));
  EXPECT_FALSE(FileChangedOnDisk(*calculator));
  const Bytes saved = ReadFileBytes(file);

  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"rewritten in place, same size", [&] {
         Bytes same = saved;
         same.back() ^= 1;
         std::FILE* out = std::fopen(file.c_str(), "r+b");
         std::fwrite(same.data(), 1, same.size(), out);
         std::fclose(out);
         Touch(file, 1000000000);
       }},
      {"touched only", [&] { Touch(file, 1000000000); }},
      {"replaced by another file", [&] {
         WriteFileBytes(folder / "other.ca", saved);
         std::filesystem::rename(folder / "other.ca", file);
       }},
      {"removed", [&] { std::filesystem::remove(file); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_TRUE(FileChangedOnDisk(*calculator));
    ASSERT_TRUE(SaveCalculator(*calculator));
    EXPECT_FALSE(FileChangedOnDisk(*calculator)) << "after our own save";
  }

  ASSERT_TRUE(Reload(PathFromBytes(file.native())));
  EXPECT_FALSE(FileChangedOnDisk(*calculator)) << "after a load";
  Touch(file, 1000000000);
  EXPECT_TRUE(FileChangedOnDisk(*calculator));
  SetCalculatorPath(*calculator, PathFromBytes((folder / "clone.ca").native()));
  EXPECT_FALSE(FileChangedOnDisk(*calculator)) << "a new path is not yet known";
}

}  // namespace
}  // namespace kavel
