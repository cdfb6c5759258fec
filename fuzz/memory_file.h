// A fuzz input as a file: readers that take a descriptor read the bytes as they would a file's.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

namespace kavel::fuzzing {

// An anonymous file holding the bytes, read from its start; the caller closes it.
inline int MemoryFile(std::string_view bytes) {
  const int fd = memfd_create("fuzz_input", MFD_CLOEXEC);
  if (fd < 0) __builtin_trap();
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count <= 0) __builtin_trap();
    written += static_cast<std::size_t>(count);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace kavel::fuzzing
