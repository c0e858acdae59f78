#pragma once
// Canonicalises the text of one URL component the way the URL parser would
// (the URL Pattern standard's "canonicalize a ..." steps). Each serves both
// for a pattern's fixed text and for the values matched against it.

#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "url/url_pattern_error.h"

namespace url::pattern {

using Canonical = base::Expected<std::string, UrlPatternError>;

Canonical canonicalize_protocol(std::string_view value);
Canonical canonicalize_username(std::string_view value);
Canonical canonicalize_password(std::string_view value);
Canonical canonicalize_hostname(std::string_view value);
Canonical canonicalize_ipv6_hostname(std::string_view value);
Canonical canonicalize_port(std::string_view value);
Canonical canonicalize_port_for_protocol(std::string_view value,
                                         std::optional<std::string_view> protocol);
Canonical canonicalize_pathname(std::string_view value);
Canonical canonicalize_opaque_pathname(std::string_view value);
Canonical canonicalize_search(std::string_view value);
Canonical canonicalize_hash(std::string_view value);

}  // namespace url::pattern
