// SHA-256 (FIPS 180-4), for the hashes a published page's Content-Security-Policy names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kavel {

std::array<std::uint8_t, 32> Sha256(std::string_view bytes);

}  // namespace kavel
