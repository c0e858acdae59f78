#pragma once
// The URI scheme under which the shell serves its embedded content:
// <scheme>://localhost/<path>. Pages served here are the shell's own, which
// the access policy treats as local.

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kLocalContentScheme = "shell";

using ContentLookup = std::function<std::optional<std::string>(std::string_view path_key)>;

// The address of the local page `path` ("index.html" or "/index.html").
std::string local_content_url(std::string_view path);

// Registers the scheme on `context`, secure, CORS-enabled and local, so that
// its pages form the secure origin "shell://localhost" and remote pages cannot
// load from it. `lookup` answers the bytes for a path key.
void register_local_content_scheme(WebKitWebContext* context, ContentLookup lookup);

}  // namespace shell
