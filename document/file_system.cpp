/*
 * Turns what stat reports into a FileIdentity, for an open descriptor or for a path, so that two
 * identities are equal only when device, inode, size and modification time all agree.
 */
#include "document/file_system.h"

#include <sys/stat.h>

#include "engine/unicode_text.h"

namespace kavel {
namespace {

FileIdentity IdentityOf(const struct stat& status) {
  // The nanoseconds can tell apart two writes of equal size within one second.
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec),
          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

std::optional<FileIdentity> IdentityOfPath(std::u16string_view path) {
  struct stat status;
  if (stat(PathBytes(path).c_str(), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

}  // namespace kavel
