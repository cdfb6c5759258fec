// UTF-8 written out rather than taken from ICU, so that the desktop and the page convert alike;
// a test holds the malformed cases to ICU's answers.
#include "engine/unicode_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kavel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char16_t kByteEscape = 0xDC00;  // + a byte from 0x80 to 0xFF that is no UTF-8

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}
bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

struct Utf8Lead {
  int continuations;  // bytes that follow the lead
  std::uint8_t low;   // the range of the first of them; later ones are 0x80 to 0xBF
  std::uint8_t high;
  char32_t bits;  // the lead's payload
};

// The well-formed sequences of Unicode's table of UTF-8 byte sequences; none for a byte that
// cannot start one.
std::optional<Utf8Lead> LeadOf(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return Utf8Lead{1, 0x80, 0xBF, char32_t{byte} & 0x1Fu};
  if (byte == 0xE0) return Utf8Lead{2, 0xA0, 0xBF, 0};
  if (byte == 0xED) return Utf8Lead{2, 0x80, 0x9F, 0xD};
  if (byte >= 0xE1 && byte <= 0xEF) return Utf8Lead{2, 0x80, 0xBF, char32_t{byte} & 0x0Fu};
  if (byte == 0xF0) return Utf8Lead{3, 0x90, 0xBF, 0};
  if (byte >= 0xF1 && byte <= 0xF3) return Utf8Lead{3, 0x80, 0xBF, char32_t{byte} & 0x07u};
  if (byte == 0xF4) return Utf8Lead{3, 0x80, 0x8F, 4};
  return std::nullopt;
}

// The character of the well-formed sequence at `at`, which moves past it; none for a malformed
// one, and `at` moves past its maximal ill-formed part (at least one byte).
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
  const auto byte = static_cast<std::uint8_t>(text[at++]);
  if (byte < 0x80) return byte;
  const std::optional<Utf8Lead> lead = LeadOf(byte);
  if (!lead) return std::nullopt;
  char32_t c = lead->bits;
  for (int taken = 0; taken < lead->continuations; ++taken, ++at) {
    if (at == text.size()) return std::nullopt;
    const auto next = static_cast<std::uint8_t>(text[at]);
    if (next < (taken == 0 ? lead->low : 0x80) || next > (taken == 0 ? lead->high : 0xBF)) {
      return std::nullopt;
    }
    c = (c << 6) | (next & 0x3Fu);
  }
  return c;
}

// Pairs of surrogates become their character, unpaired ones U+FFFD, or with keepEscapedBytes the
// escaped bytes of PathFromBytes their byte.
void EncodeUtf8(std::u16string_view text, std::string& out, bool keepEscapedBytes) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (keepEscapedBytes && unit >= kByteEscape + 0x80 && unit <= kByteEscape + 0xFF) {
      out += static_cast<char>(unit - kByteEscape);
    } else {
      AppendUtf8(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit);
    }
  }
}

}  // namespace

void ToUtf8(std::u16string_view text, std::string& out) {
  out.clear();
  if (IsAscii(text)) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(),
                   [](char16_t c) { return static_cast<char>(c); });
    return;
  }
  out.reserve(text.size() * 3);
  EncodeUtf8(text, out, false);
}

void FromUtf8(std::string_view text, std::u16string& out) {
  out.clear();
  if (IsAscii(text)) {
    out.assign(text.begin(), text.end());
    return;
  }
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    AppendUtf16(out, DecodeUtf8(text, at).value_or(kReplacement));
  }
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  ToUtf8(text, out);
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  FromUtf8(text, out);
  return out;
}

std::u16string PathFromBytes(std::string_view bytes) {
  std::u16string path;
  path.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t start = at;
    if (const std::optional<char32_t> c = DecodeUtf8(bytes, at)) {
      AppendUtf16(path, *c);
    } else {
      path += static_cast<char16_t>(kByteEscape + static_cast<std::uint8_t>(bytes[start]));
      at = start + 1;
    }
  }
  return path;
}

std::string PathBytes(std::u16string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  EncodeUtf8(path, bytes, true);
  return bytes;
}

}  // namespace kavel
