// The table-driven chunk decoder, with its four-at-a-time path, must agree
// byte for byte with a plain reading of the decoding rules.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "update/base64_chunk.h"

namespace {

// Takes one character at a time and yields a byte once eight bits are pending. Bits left over at
// the end are dropped, so "T" alone gives an empty string, not a refusal.
std::optional<std::string> reference_decode(std::string_view text) {
  std::string out;
  unsigned accumulator = 0;
  int pending_bits = 0;
  for (char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') {
      value = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      value = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      value = c - '0' + 52;
    } else if (c == '+') {
      value = 62;
    } else if (c == '/') {
      value = 63;
    } else if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
      continue;
    } else if (c == '=') {
      // The first '=' ends the reading: whatever follows, even a byte outside the alphabet, is
      // ignored.
      break;
    } else {
      return std::nullopt;
    }
    // At most 12 bits are pending here, so the mask loses only bits already written out.
    accumulator = (accumulator << 6 | static_cast<unsigned>(value)) & 0xFFFF;
    pending_bits += 6;
    if (pending_bits >= 8) {
      pending_bits -= 8;
      // The cast drops older bits above the byte. "TW" gives 19 << 6 | 22 = 1238, and 1238 >> 4 =
      // 77, 'M'.
      out.push_back(static_cast<char>(accumulator >> pending_bits));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> expected = reference_decode(text);
  auto decoded = orvik::update::decode_base64_chunk(text);
  if (decoded.has_value() != expected.has_value()) std::abort();
  if (!expected) {
    if (decoded.error() != "bad base64") std::abort();
    return 0;
  }
  if (decoded->size() != expected->size() ||
      decoded->size() > orvik::update::decoded_capacity(size)) {
    std::abort();
  }
  // Sizes are equal by now; an empty result's pointer may be null, which memcmp must not get.
  if (!expected->empty() && std::memcmp(decoded->data(), expected->data(), expected->size()) != 0) {
    std::abort();
  }
  return 0;
}
