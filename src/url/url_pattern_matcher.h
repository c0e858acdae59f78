#pragma once
// Matches one URL Pattern component against text. The part list is matched
// directly, with the same backtracking order as the regular expression the
// URL Pattern standard derives from it (lazy segment wildcards, greedy full
// wildcards and modifiers), so the groups capture what that expression would.
// Failed (part, position) pairs are remembered, which keeps the work
// polynomial in the text's length.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url_pattern_parts.h"

namespace url::pattern {

struct GroupMatch {
  std::string name;
  std::optional<std::string_view> value;  // nullopt: the group took no part
};

class ComponentMatcher {
 public:
  ComponentMatcher() = default;
  ComponentMatcher(std::vector<Part> parts, const Options& options);

  // The groups on a match (views into `text`), nullopt when it does not match.
  std::optional<std::vector<GroupMatch>> match(std::string_view text) const;
  bool test(std::string_view text) const;

 private:
  std::vector<Part> parts_;
  char delimiter_ = 0;
  bool has_delimiter_ = false;
  bool ignore_case_ = false;
};

}  // namespace url::pattern
