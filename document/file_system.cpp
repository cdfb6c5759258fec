/*
 * Converts file names between the system's bytes and UTF-16 paths, and asks the system for a
 * file's identity. PathFromBytes decodes one UTF-8 sequence at a time and carries a byte it cannot
 * decode as a lone surrogate, which PathBytes turns back into that byte. IdentityOfPath sends its
 * path through PathBytes first, so a name that is not valid UTF-8 still reaches its file. No state
 * is kept between calls.
 */
#include "document/file_system.h"

#include <sys/stat.h>

namespace kavel {
namespace {

// A lone byte 0xE9 is carried as 0xDCE9. Bytes below 0x80 decode as themselves and need no escape.
constexpr char16_t kEscapeBase = 0xDC00;  // + a byte from 0x80 to 0xFF
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The character of the valid UTF-8 sequence at the start of bytes and its length, or length 0:
// overlong forms, surrogates and values past U+10FFFF are not valid.
std::pair<char32_t, std::size_t> DecodeOne(std::string_view bytes) {
  // Needs at least one byte; the loop in PathFromBytes stops at an empty rest.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t character = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, character = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, character = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, character = lead & 0x07, smallest = 0x10000;
  } else {
    return {0, 0};
  }
  if (bytes.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (!IsContinuation(next)) return {0, 0};
    character = (character << 6) | (next & 0x3F);
  }
  const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  // Bytes C0 AF would give 0x2F, below the smallest 0x80 for two bytes, so they are refused as
  // overlong. ED B2 80 would give U+DC80, which PathBytes would write as the single byte 0x80;
  // refusing surrogates keeps the round trip exact.
  if (character < smallest || surrogate || character > 0x10FFFF) return {0, 0};
  return {character, length};
}

void AppendUtf16(char32_t character, std::u16string& out) {
  if (character < 0x10000) {
    out += static_cast<char16_t>(character);
    return;
  }
  // U+1F600 leaves 0xF600: the upper ten bits 0x3D give 0xD83D, the lower ten 0x200 give 0xDE00.
  character -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (character >> 10));
  out += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
}

void AppendUtf8(char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec),
          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

}  // namespace

std::u16string PathFromBytes(std::string_view bytes) {
  std::u16string path;
  path.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto [character, length] = DecodeOne(bytes);
    if (length == 0) {
      path += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[0]));
      // Only one byte is consumed, so a valid character right after a broken lead byte is still
      // decoded.
      bytes.remove_prefix(1);
    } else {
      AppendUtf16(character, path);
      bytes.remove_prefix(length);
    }
  }
  return path;
}

std::string PathBytes(std::u16string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    // Pairs are tested before escapes, because the low half of a real pair can also lie in 0xDC80
    // to 0xDCFF.
    if (IsHighSurrogate(unit) && i + 1 < path.size() && IsLowSurrogate(path[i + 1])) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (path[i + 1] - 0xDC00), bytes);
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(unit - kEscapeBase);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      // Any other lone surrogate stands for no byte and becomes U+FFFD, so two such paths can give
      // the same bytes.
      AppendUtf8(kReplacement, bytes);
    } else {
      AppendUtf8(unit, bytes);
    }
  }
  return bytes;
}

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
