#pragma once
// The embedded local content: the placeholder page (dist-stub/), stored
// Brotli-compressed in the program's resource bundle.

#include <optional>
#include <string>
#include <string_view>

namespace orvik::app {

// The decompressed file under `path_key` ("/index.html"), or nothing.
std::optional<std::string> embedded_content(std::string_view path_key);

}  // namespace orvik::app
