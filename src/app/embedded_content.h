#pragma once
// The embedded local content: the placeholder page, compressed into the
// program when it is built (dist-stub/).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/embedded_asset.h"

namespace orvik::app {

// The generated table (tools/embed_assets).
std::span<const shell::EmbeddedAsset> embedded_assets();

// The decompressed file under `path_key` ("/index.html"), or nothing.
std::optional<std::string> embedded_content(std::string_view path_key);

}  // namespace orvik::app
