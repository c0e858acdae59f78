#include "update/base64_chunk.h"

#include <array>

#include "update/update_errors.h"

namespace orvik::update {
namespace {

// Per input byte: its 6-bit value, or one of the markers below.
constexpr std::uint8_t kSkip = 0x40;
constexpr std::uint8_t kStop = 0x41;
constexpr std::uint8_t kInvalid = 0x80;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = static_cast<std::uint8_t>(i);
    table['a' + i] = static_cast<std::uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::uint8_t>(52 + i);
  table['+'] = 62;
  table['/'] = 63;
  table['\t'] = kSkip;
  table['\n'] = kSkip;
  table['\r'] = kSkip;
  table[' '] = kSkip;
  table['='] = kStop;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = make_decode_table();

}  // namespace

std::optional<std::size_t> decode_base64_into(std::string_view text, std::uint8_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = in + text.size();
  std::uint8_t* const out_start = out;
  std::uint32_t accumulator = 0;
  unsigned pending_bits = 0;

  while (in < end) {
    // On a group boundary four alphabet bytes are exactly three output bytes;
    // this path carries unbroken text, the byte-wise one below everything else.
    if (pending_bits == 0) {
      while (end - in >= 4) {
        const std::uint32_t a = kDecodeTable[in[0]];
        const std::uint32_t b = kDecodeTable[in[1]];
        const std::uint32_t c = kDecodeTable[in[2]];
        const std::uint32_t d = kDecodeTable[in[3]];
        if ((a | b | c | d) >= 64) break;
        const std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
        out += 3;
        in += 4;
      }
      if (in == end) break;
    }

    const std::uint8_t value = kDecodeTable[*in++];
    if (value < 64) {
      accumulator = accumulator << 6 | value;
      if (pending_bits < 2) {
        pending_bits += 6;
      } else {
        pending_bits -= 2;
        *out++ = static_cast<std::uint8_t>(accumulator >> pending_bits);
      }
    } else if (value == kSkip) {
      continue;
    } else if (value == kStop) {
      break;
    } else {
      return std::nullopt;
    }
  }
  // Fewer than eight pending bits are left over and dropped.
  return static_cast<std::size_t>(out - out_start);
}

base::Expected<DecodedChunk, std::string> decode_base64_chunk(std::string_view text) {
  const std::size_t capacity = decoded_capacity(text.size());
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  std::optional<std::size_t> size = decode_base64_into(text, bytes.get());
  if (!size) return base::Unexpected(std::string(kBadBase64));
  return DecodedChunk(std::move(bytes), *size);
}

}  // namespace orvik::update
