#pragma once
// Files built into the program, stored Brotli-compressed (tools/embed_assets
// writes the tables) and decompressed only when served.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct EmbeddedAsset {
  std::string_view key;  // path key, "/index.html"
  std::size_t size;      // decompressed size in bytes
  std::span<const std::uint8_t> brotli;
};

// The decompressed bytes of the asset under `key`, or nothing when no asset
// has that key or its data does not decompress to its recorded size.
std::optional<std::string> find_embedded_asset(std::span<const EmbeddedAsset> assets,
                                               std::string_view key);

}  // namespace shell
