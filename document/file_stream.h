// FileStream: reads and writes of a calculator file with their error codes; ReplacingFile: a save
// that replaces the target only once everything was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/file_system.h"

namespace kavel {

// Moves bytes to and from an open file and keeps the running total. A failed or short write is
// error 48 when the disk is full, else 14; a read that cannot deliver every byte asked for is 13.
// Later calls are still attempted; the ErrorSlot keeps the first error.
class FileStream {
 public:
  explicit FileStream(std::FILE* file);  // takes ownership
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Opens the regular file at the path for reading, never waiting on a FIFO or a device; none
  // when it cannot be opened or is not a regular file.
  static std::unique_ptr<FileStream> OpenForReading(std::u16string_view path);

  bool Write(const void* bytes, std::size_t n);
  bool Read(void* bytes, std::size_t n);
  // Pushes written bytes to the disk and closes the file.
  bool Close();

  std::uint64_t Total() const { return total_; }
  // Bytes left between the read position and the end of the file.
  std::uint64_t Remaining() const { return size_ > total_ ? size_ - total_ : 0; }
  bool Failed() const { return failed_; }
  // The file as opened, or as left by Close.
  std::optional<FileIdentity> Identity() const { return identity_; }

 private:
  bool ReportWriteFailure();

  std::FILE* file_;
  std::uint64_t total_ = 0;
  std::uint64_t size_ = 0;
  bool failed_ = false;
  std::optional<FileIdentity> identity_;
};

// The whole of the regular file at the path, read as LoadCalculator reads a calculator: none,
// with error 11 pending when it cannot be opened as a regular file, or 13 when it cannot be read
// to its end.
std::optional<std::string> ReadWholeFile(std::u16string_view path);

// Writes go to a temporary file of its own beside the target, which Commit syncs and renames over
// the target once every write succeeded; otherwise the temporary file is removed and the previous
// file stays as it was. Writers at once each write their own file and the last rename wins. A
// target that is a link is replaced at the file the link names, where the system would follow
// that link: a link planted by another user in a shared sticky folder (/tmp) is error 10, and so
// is a target that is no regular file (a FIFO, a device, a folder).
class ReplacingFile {
 public:
  explicit ReplacingFile(std::u16string_view path);  // error 10 when it cannot be created
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // None when the temporary file could not be created.
  FileStream* Stream() const { return stream_.get(); }
  bool Commit();
  // The file as written, once committed.
  std::optional<FileIdentity> Identity() const { return identity_; }

 private:
  std::string target_;
  std::string temporary_;
  std::unique_ptr<FileStream> stream_;
  std::optional<FileIdentity> identity_;
};

}  // namespace kavel
