#pragma once
// Files built into the program Brotli-compressed, inside a resource bundle
// (cmake/Resources.cmake), and decompressed only when served.

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The decompressed bytes of one whole Brotli stream, or nothing when `data`
// is not exactly one (damaged, cut short, or followed by more bytes).
std::optional<std::string> brotli_decompress(std::string_view data);

// The file under the path key `key` ("/index.html"), stored in `bundle` as
// `folder` + key + ".br", decompressed. Nothing when the key is not a plain
// path (a leading '/', no empty, "." or ".." segment), no such file is
// there, or its data does not decompress.
std::optional<std::string> read_embedded_file(GResource* bundle, std::string_view folder,
                                              std::string_view key);

}  // namespace shell
