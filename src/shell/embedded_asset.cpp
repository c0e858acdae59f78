/*
 * Finds an asset by linear search and decompresses it into a new string on every call.
 */
#include "shell/embedded_asset.h"

#include <brotli/decode.h>

namespace shell {

std::optional<std::string> find_embedded_asset(std::span<const EmbeddedAsset> assets,
                                               std::string_view key) {
  for (const EmbeddedAsset& asset : assets) {
    if (asset.key != key) continue;
    std::string bytes(asset.size, '\0');
    // Holds the room available going in and the bytes written coming out: 8 written for a recorded
    // 10 is refused, not returned with padding.
    size_t decoded = bytes.size();
    auto result = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded,
                                          reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

}  // namespace shell
