// Looking up Brotli-compressed embedded files.

#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "shell/embedded_asset.h"

namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

TEST(EmbeddedAsset, FindsByExactKeyAndRefusesBrokenData) {
  const std::string page = "<!doctype html>hello";
  const std::string style = "body{}";
  auto page_bytes = compress(page);
  auto style_bytes = compress(style);
  std::vector<std::uint8_t> truncated(page_bytes.begin(), page_bytes.end() - 2);
  const shell::EmbeddedAsset assets[] = {
      {"/index.html", page.size(), page_bytes},
      {"/style.css", style.size(), style_bytes},
      {"/wrong-size.html", page.size() - 1, page_bytes},  // more data than recorded
      {"/truncated.html", page.size(), truncated},
  };

  EXPECT_EQ(shell::find_embedded_asset(assets, "/index.html"), page);
  EXPECT_EQ(shell::find_embedded_asset(assets, "/style.css"), style);
  for (const char* key : {"/index", "index.html", "/wrong-size.html", "/truncated.html", ""}) {
    EXPECT_FALSE(shell::find_embedded_asset(assets, key).has_value()) << key;
  }
}

}  // namespace
