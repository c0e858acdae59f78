// Decoding one 1 MiB installer chunk, against copying the same bytes: the
// copy is the floor that the decoding's cost is read against.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "update/base64_chunk.h"

namespace {

// Times decode_base64_chunk on 1 MiB of pseudo-random bytes, once as unbroken base64 and once in
// lines of 76 characters, with a plain copy of the same bytes beside it. The input is built before
// each timed loop, so generating and encoding it stay out of the figures. All three benchmarks
// report bytes of binary data rather than of text, so their rates compare directly.
constexpr std::size_t kChunkBytes = 1 << 20;

std::string random_bytes(std::size_t size) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(random));
  return bytes;
}

std::string encode_base64(const std::string& bytes, std::size_t line_length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Leaves room for one newline per 50 input bytes: 20971 for 1 MiB, where lines of 76 need 18396
  // (1398100 characters / 76).
  text.reserve(bytes.size() / 3 * 4 + bytes.size() / 50 + 8);
  std::size_t column = 0;
  for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    // Takes the 24 bits six at a time from the top: bytes 4D 61 6E give 19, 22, 5, 46, which is
    // TWFu.
    for (int shift = 18; shift >= 0; shift -= 6) {
      text.push_back(kAlphabet[group >> shift & 63]);
      if (line_length != 0 && ++column == line_length) {
        text.push_back('\n');
        column = 0;
      }
    }
  }
  return text;  // 1 MiB is not a multiple of 3: the last byte is left out
}

void decode(benchmark::State& state, std::size_t line_length) {
  const std::string text = encode_base64(random_bytes(kChunkBytes), line_length);
  for (auto _ : state) {
    auto decoded = orvik::update::decode_base64_chunk(text);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kChunkBytes));
}

void BM_DecodeChunk(benchmark::State& state) { decode(state, 0); }
void BM_DecodeChunkInLinesOf76(benchmark::State& state) { decode(state, 76); }

void BM_CopySameBytes(benchmark::State& state) {
  const std::string bytes = random_bytes(kChunkBytes);
  for (auto _ : state) {
    // Left uninitialised, so the loop times an allocation and one copy but no zeroing pass.
    auto copy = std::make_unique_for_overwrite<char[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kChunkBytes));
}

BENCHMARK(BM_DecodeChunk);
BENCHMARK(BM_DecodeChunkInLinesOf76);
BENCHMARK(BM_CopySameBytes);

}  // namespace

BENCHMARK_MAIN();
