// FileStream and ReplacingFile over the C library's files and POSIX renames.
#include "document/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "document/file_system.h"
#include "engine/error_slot.h"
#include "engine/unicode_text.h"

namespace kavel {
namespace {

std::uint64_t SizeOf(std::FILE* file) {
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
    return static_cast<std::uint64_t>(status.st_size);
  }
  // Memory streams and the like: measure by seeking.
  const long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file);
  std::fseek(file, start, SEEK_SET);
  return end > start ? static_cast<std::uint64_t>(end - start) : 0;
}

bool IsDiskFull(int error) {
  return error == ENOSPC || error == EDQUOT;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// WASI has no users: the page owns every file it could see.
uid_t EffectiveUser() {
#if defined(__wasi__)
  return 0;
#else
  return geteuid();
#endif
}

// The kernel follows a link in a sticky folder that everyone may write to (such as /tmp) only
// for the link's owner or the folder's: anyone else may have planted it there.
bool MayFollow(const std::string& link) {
  struct stat linkStatus;
  struct stat folderStatus;
  if (lstat(link.c_str(), &linkStatus) != 0 || stat(FolderOf(link).c_str(), &folderStatus) != 0) {
    return false;
  }
  const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
  return !shared || linkStatus.st_uid == EffectiveUser() || linkStatus.st_uid == folderStatus.st_uid;
}

// A path that is a link is saved at the file the link names, as editors do, so that the link
// stays a link and the file it names gets the new contents. A chain is followed to its end; none
// when a link on the way may not be followed.
std::optional<std::string> LinkTarget(std::string path) {
  constexpr int kMaxLinks = 40;
  for (int links = 0; links < kMaxLinks; ++links) {
    std::array<char, 4096> named{};
    const ssize_t length = readlink(path.c_str(), named.data(), named.size());
    if (length <= 0 || static_cast<std::size_t>(length) == named.size()) return path;
    if (!MayFollow(path)) return std::nullopt;
    const std::string target(named.data(), static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
  }
  return path;
}

// A new file beside the target with a name no other writer uses: this process's id and a
// counter, created exclusively so that neither a file nor a link already at that name (a
// leftover of a killed writer, or one planted there) is ever opened or followed.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
  constexpr int kAttempts = 100;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = target + ".kavel-saving-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int descriptor =
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor >= 0) return descriptor;
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

// WASI files have no permission bits, and a page has no files to save.
void KeepMode([[maybe_unused]] int descriptor, [[maybe_unused]] mode_t mode) {
#if !defined(__wasi__)
  fchmod(descriptor, mode);
#endif
}

// The rename itself reaches the disk with the folder's entry.
void SyncFolderOf(const std::string& path) {
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

}  // namespace

FileStream::FileStream(std::FILE* file)
    : file_(file), size_(SizeOf(file)), identity_(IdentityOfDescriptor(fileno(file))) {}

FileStream::~FileStream() {
  if (file_ != nullptr) std::fclose(file_);
}

// Opened without waiting, so that a FIFO or a device never blocks; only a regular file is read.
std::unique_ptr<FileStream> FileStream::OpenForReading(std::u16string_view path) {
  const int descriptor =
      open(PathBytes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return nullptr;
  struct stat status;
  const int flags = fcntl(descriptor, F_GETFL);
  std::FILE* file = nullptr;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && flags >= 0 &&
      fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) {
    file = fdopen(descriptor, "rb");
  }
  if (file == nullptr) {
    close(descriptor);
    return nullptr;
  }
  return std::make_unique<FileStream>(file);
}

std::optional<std::string> ReadWholeFile(std::u16string_view path) {
  const auto stream = FileStream::OpenForReading(path);
  if (stream == nullptr) {
    SetError(Message::FileOpenError);
    return std::nullopt;
  }
  std::string bytes(stream->Remaining(), '\0');
  if (!stream->Read(bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

bool FileStream::Write(const void* bytes, std::size_t n) {
  if (n == 0) return true;
  if (file_ == nullptr || std::fwrite(bytes, 1, n, file_) != n) return ReportWriteFailure();
  total_ += n;
  return true;
}

// A short read means the file ended early: the bytes not delivered are zero and the read failed.
bool FileStream::Read(void* bytes, std::size_t n) {
  if (n == 0) return true;
  const std::size_t delivered = file_ != nullptr ? std::fread(bytes, 1, n, file_) : 0;
  total_ += delivered;
  if (delivered == n) return true;
  std::memset(static_cast<std::byte*>(bytes) + delivered, 0, n - delivered);
  failed_ = true;
  SetError(Message::FileReadError);
  return false;
}

bool FileStream::Close() {
  if (file_ == nullptr) return !failed_;
  if (std::fflush(file_) != 0) ReportWriteFailure();
  // Devices and memory streams cannot be synced; that is not a failure.
  if (fsync(fileno(file_)) != 0 && errno != EINVAL && errno != EBADF && errno != EROFS) {
    ReportWriteFailure();
  }
  identity_ = IdentityOfDescriptor(fileno(file_));
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) ReportWriteFailure();
  return !failed_;
}

bool FileStream::ReportWriteFailure() {
  const int error = errno;
  failed_ = true;
  SetError(IsDiskFull(error) ? Message::DiskFull : Message::FileWriteError);
  return false;
}

ReplacingFile::ReplacingFile(std::u16string_view path) {
  const std::optional<std::string> target = LinkTarget(PathBytes(path));
  if (!target) {
    SetError(Message::FileCreationError);
    return;
  }
  target_ = *target;
  // Only a regular file is replaced: the rename would put the new file in the place of a FIFO
  // another program waits on, or of a device.
  struct stat existing;
  const bool replaces = stat(target_.c_str(), &existing) == 0;
  if (replaces && !S_ISREG(existing.st_mode)) {
    SetError(Message::FileCreationError);
    return;
  }
  // The new file keeps the permissions of the one it replaces.
  const mode_t mode = replaces ? existing.st_mode & 07777 : 0666;
  const int descriptor = CreateTemporary(target_, mode, temporary_);
  std::FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
  if (file == nullptr) {
    if (descriptor >= 0) close(descriptor);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    SetError(Message::FileCreationError);
    return;
  }
  if (replaces) KeepMode(descriptor, mode);
  stream_ = std::make_unique<FileStream>(file);
}

ReplacingFile::~ReplacingFile() {
  if (temporary_.empty()) return;
  stream_.reset();
  unlink(temporary_.c_str());
}

bool ReplacingFile::Commit() {
  if (stream_ == nullptr) return false;
  const bool written = stream_->Close();
  const std::optional<FileIdentity> written_identity = stream_->Identity();
  stream_.reset();
  if (!written) return false;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    SetError(Message::FileCreationError);
    return false;
  }
  temporary_.clear();
  SyncFolderOf(target_);
  identity_ = written_identity;
  return true;
}

}  // namespace kavel
