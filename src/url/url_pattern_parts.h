#pragma once
// A URL Pattern component as a list of parts, parsed from pattern text, and
// the canonical pattern text generated back from a part list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "url/url_pattern_error.h"

namespace url::pattern {

enum class PartType : std::uint8_t { kFixedText, kRegexp, kSegmentWildcard, kFullWildcard };
enum class Modifier : std::uint8_t { kNone, kOptional, kZeroOrMore, kOneOrMore };

struct Part {
  PartType type = PartType::kFixedText;
  std::string value;  // fixed text, or the regexp of a kRegexp part
  Modifier modifier = Modifier::kNone;
  std::string name;
  std::string prefix, suffix;
};

struct Options {
  std::string delimiter;  // one code point or empty
  std::string prefix;     // one code point or empty
  bool ignore_case = false;
};

// Canonicalises one piece of fixed text of the component.
using EncodingCallback = base::Expected<std::string, UrlPatternError> (*)(std::string_view);

base::Expected<std::vector<Part>, UrlPatternError> parse_pattern_string(std::string_view input,
                                                                        const Options& options,
                                                                        EncodingCallback encode);

std::string generate_pattern_string(const std::vector<Part>& parts, const Options& options);

std::string escape_pattern_string(std::string_view input);
std::string escape_regexp_string(std::string_view input);

}  // namespace url::pattern
