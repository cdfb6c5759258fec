// A link to a file, made in a folder of its own as if by another user: the link and the folder
// owned by user ids no one has, which only root can give them.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace kavel::testing {

// User ids no account has: the planter of a link, and the owner of the folder it is in.
inline constexpr uid_t kPlanter = 54321;
inline constexpr uid_t kFolderOwner = 54322;

// Makes the folder (mode folderMode, owned by folderOwner) and in it the link named name to
// target, owned by linkOwner. None when files of another user cannot be made here.
inline std::optional<std::filesystem::path> PlantLink(const std::filesystem::path& folder,
                                                      const char* name,
                                                      const std::filesystem::path& target,
                                                      uid_t linkOwner, uid_t folderOwner,
                                                      mode_t folderMode) {
  std::filesystem::create_directory(folder);
  const std::filesystem::path link = folder / name;
  std::filesystem::create_symlink(target, link);
  if (lchown(link.c_str(), linkOwner, static_cast<gid_t>(-1)) != 0 ||
      chown(folder.c_str(), folderOwner, static_cast<gid_t>(-1)) != 0 ||
      chmod(folder.c_str(), folderMode) != 0) {
    return std::nullopt;
  }
  return link;
}

}  // namespace kavel::testing
