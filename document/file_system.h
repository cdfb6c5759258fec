// What identifies one file on disk (FileIdentity). File names are bytes, which a UTF-16 path
// carries without loss (PathFromBytes and PathBytes, engine/unicode_text.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/unicode_text.h"

namespace kavel {

// One version of one file: which file (device and inode) and what it held when seen (size and
// time of the last change).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The file open on this descriptor; none when the system cannot say.
std::optional<FileIdentity> IdentityOfDescriptor(int descriptor);
// The file at the path, links followed; none when there is none.
std::optional<FileIdentity> IdentityOfPath(std::u16string_view path);

}  // namespace kavel
