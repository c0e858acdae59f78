#pragma once
// URL Pattern matching (WHATWG URL Pattern standard) for patterns made of
// fixed text, '*', named groups ":name" with the modifiers '?', '*' and '+',
// and "{ }" groups. Regular-expression groups "(...)" are refused when the
// pattern is compiled (except the two that equal a wildcard), so a pattern is
// either matched exactly as the standard says or not accepted at all.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "url/url_pattern_error.h"
#include "url/url_pattern_matcher.h"

namespace url {

struct UrlPatternInit {
  std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash,
      base_url;
};

struct UrlPatternOptions {
  bool ignore_case = false;
};

// Parses a constructor string ("https://*.example.test") into its components.
base::Expected<UrlPatternInit, std::string> parse_constructor_string(std::string_view input);
base::Expected<UrlPatternInit, UrlPatternError> parse_constructor_string_checked(
    std::string_view input);

enum class UrlPatternComponent {
  kProtocol,
  kUsername,
  kPassword,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash
};
inline constexpr std::size_t kUrlPatternComponentCount = 8;

struct UrlPatternComponentResult {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct UrlPatternResult {
  std::array<UrlPatternComponentResult, kUrlPatternComponentCount> components;
  const UrlPatternComponentResult& operator[](UrlPatternComponent c) const {
    return components[static_cast<std::size_t>(c)];
  }
};

class UrlPattern {
 public:
  // Compiles the components; syntax outside what is supported is refused here.
  static base::Expected<UrlPattern, std::string> create(const UrlPatternInit& init);
  static base::Expected<UrlPattern, UrlPatternError> compile(const UrlPatternInit& init,
                                                             const UrlPatternOptions& options = {});
  // A constructor string, with an optional base URL.
  static base::Expected<UrlPattern, UrlPatternError> compile(
      std::string_view input, std::optional<std::string_view> base_url,
      const UrlPatternOptions& options = {});

  // Parses `input` with the URL parser and matches every component.
  bool test(std::string_view input) const;
  bool test(std::string_view input, std::optional<std::string_view> base_url) const;
  bool test(const UrlPatternInit& input) const;

  // The match with its groups; nullopt when it does not match. An error only
  // for an init given together with a base URL.
  base::Expected<std::optional<UrlPatternResult>, UrlPatternError> exec(
      std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const;
  base::Expected<std::optional<UrlPatternResult>, UrlPatternError> exec(
      const UrlPatternInit& input, std::optional<std::string_view> base_url = std::nullopt) const;

  // The canonical pattern text of one component ("*" where none was given).
  const std::string& pattern_string(UrlPatternComponent c) const {
    return components_[static_cast<std::size_t>(c)].pattern;
  }
  const std::string& protocol() const { return pattern_string(UrlPatternComponent::kProtocol); }
  const std::string& username() const { return pattern_string(UrlPatternComponent::kUsername); }
  const std::string& password() const { return pattern_string(UrlPatternComponent::kPassword); }
  const std::string& hostname() const { return pattern_string(UrlPatternComponent::kHostname); }
  const std::string& port() const { return pattern_string(UrlPatternComponent::kPort); }
  const std::string& pathname() const { return pattern_string(UrlPatternComponent::kPathname); }
  const std::string& search() const { return pattern_string(UrlPatternComponent::kSearch); }
  const std::string& hash() const { return pattern_string(UrlPatternComponent::kHash); }

 private:
  struct Component {
    std::string pattern;
    pattern::ComponentMatcher matcher;
  };
  using Values = std::array<std::string_view, kUrlPatternComponentCount>;

  bool matches(const Values& values) const;
  std::optional<UrlPatternResult> match_result(const Values& values) const;

  std::array<Component, kUrlPatternComponentCount> components_;
};

}  // namespace url
