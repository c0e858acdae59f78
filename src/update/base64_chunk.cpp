#include "update/base64_chunk.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
// 32 input bytes at a time while they are all of the alphabet (the shape of
// every chunk a page sends); the first block that holds anything else is
// left to the table-driven loop. Nibble lookups classify and translate the
// bytes (W. Muła and D. Lemire, "Faster Base64 Encoding and Decoding using
// AVX2 Instructions", 2018). Writes exactly 24 bytes a block, behind what it
// has read, so it decodes in place too. Moves `in` and `out` past what it did.
__attribute__((target("avx2"))) void decode_blocks_avx2(const unsigned char*& in,
                                                        const unsigned char* end,
                                                        std::uint8_t*& out) {
  const __m256i lut_lo =
      _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                       0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                       0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i lut_hi =
      _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i lut_roll =
      _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                       -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i slash = _mm256_set1_epi8(0x2F);
  const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2,
                                        1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);
  while (end - in >= 32) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i hi_nibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
    const __m256i lo_nibbles = _mm256_and_si256(text, nibble);
    const __m256i lo = _mm256_shuffle_epi8(lut_lo, lo_nibbles);
    const __m256i hi = _mm256_shuffle_epi8(lut_hi, hi_nibbles);
    if (!_mm256_testz_si256(lo, hi)) break;  // a byte outside the alphabet
    const __m256i is_slash = _mm256_cmpeq_epi8(text, slash);
    const __m256i roll = _mm256_shuffle_epi8(lut_roll, _mm256_add_epi8(is_slash, hi_nibbles));
    const __m256i values = _mm256_add_epi8(text, roll);
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(groups, pack), lanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
    in += 32;
    out += 24;
  }
}

bool has_avx2() {
  static const bool available = __builtin_cpu_supports("avx2") != 0;
  return available;
}
#endif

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
#if defined(__x86_64__)
      if (has_avx2()) decode_blocks_avx2(in, end, out);
#endif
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

std::optional<std::size_t> decode_base64_in_place(std::string& text) {
  // Decoding never writes ahead of what it has read.
  return decode_base64_into(text, reinterpret_cast<std::uint8_t*>(text.data()));
}

base::Expected<DecodedChunk, std::string> decode_base64_chunk(std::string_view text) {
  const std::size_t capacity = decoded_capacity(text.size());
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  std::optional<std::size_t> size = decode_base64_into(text, bytes.get());
  if (!size) return base::Unexpected(std::string(kBadBase64));
  return DecodedChunk(std::move(bytes), *size);
}

}  // namespace orvik::update
