#pragma once
// URL Pattern matching (WHATWG URL Pattern standard). Placeholder declarations;
// the URL library fills them in.

#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace url {

struct UrlPatternInit {
  std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash,
      base_url;
};

// Parses a constructor string ("https://*.example.test") into its components.
base::Expected<UrlPatternInit, std::string> parse_constructor_string(std::string_view input);

class UrlPattern {
 public:
  // Compiles the components; syntax outside what is supported is refused here.
  static base::Expected<UrlPattern, std::string> create(const UrlPatternInit& init);
  // Parses `input` with the URL parser and matches every component.
  bool test(std::string_view input) const;
};

}  // namespace url
