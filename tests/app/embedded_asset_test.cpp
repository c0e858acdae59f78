// Decompressing embedded files: only one whole Brotli stream is accepted.

#include "shell/support/embedded_asset.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string compress(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

TEST(EmbeddedAsset, DecompressesOneWholeStreamOnly) {
  const std::string page = "<!doctype html>hello";
  // Larger than one step of the decoder's output, and hardly compressible.
  std::string noise(100'000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
  EXPECT_EQ(shell::brotli_decompress(compress(page)), page);
  EXPECT_EQ(shell::brotli_decompress(compress(noise)), noise);
  EXPECT_EQ(shell::brotli_decompress(compress("")), "");

  const std::string packed = compress(page);
  for (const std::string& broken : {packed.substr(0, packed.size() - 2), packed + "x",
                                    packed + packed, std::string("not brotli"), std::string()}) {
    EXPECT_FALSE(shell::brotli_decompress(broken).has_value()) << broken.size();
  }
}

}  // namespace
