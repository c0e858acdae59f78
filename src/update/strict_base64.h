#pragma once
// Exactly so many bytes from strict, padded standard base64, as minisign
// writes its keys and signatures; nothing else.

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/ascii.h"

namespace orvik::update {

template <std::size_t size>
std::optional<std::array<std::uint8_t, size>> decode_exact(std::string_view text) {
  // libsodium's decoder maps some bytes above 0x7F to base64 values instead
  // of stopping at them, so such text is refused before it gets there.
  for (char c : text) {
    if (!base::is_ascii_alphanumeric(c) && c != '+' && c != '/' && c != '=') return std::nullopt;
  }
  // One byte of slack so that longer input is caught as too long, not cut.
  std::array<std::uint8_t, size + 1> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != size) {
    return std::nullopt;
  }
  std::array<std::uint8_t, size> exact{};
  std::memcpy(exact.data(), bytes.data(), size);
  return exact;
}

}  // namespace orvik::update
