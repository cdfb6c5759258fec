/*
 * Checks Sha256 against published digests, each written as 64 lowercase hex characters. Every
 * message goes through Sha256, Hex turns the 32 resulting bytes into text, and that text is
 * compared with the expected one, so a mismatch prints readable digests beside the message length.
 */
#include "publish/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kavel {
namespace {

std::string Hex(const std::array<std::uint8_t, 32>& digest) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    // High nibble first, as digests are written: byte 0xba gives "b", then "a".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The FIPS 180-2 examples; lengths around where the padding takes a second block; bytes over 127.
TEST(Sha256Test, KnownDigests) {
  struct Case {
    std::string message;
    std::string_view digest;
  };
  // Padding adds at least 9 bytes: 55 + 9 fills one 64-byte block, 56 needs a second, 119 + 9
  // fills two. The last message starts with a zero byte, so its length is given explicitly.
  const Case kCases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {std::string("\x00\xff\x80", 3), "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Hex(Sha256(c.message)), c.digest) << c.message.size() << " bytes";
  }
}

}  // namespace
}  // namespace kavel
