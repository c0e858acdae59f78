// Compiles the first line as a constructor-string pattern and tests the rest
// against it; compiling must either refuse or give a pattern whose matching
// ends (no crash, no runaway back-tracking).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "url/url_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view pattern_text = input.substr(0, newline);
  const std::string_view subject =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  const auto pattern = url::UrlPattern::compile(pattern_text, "https://example.test/");
  if (!pattern) return 0;
  (void)pattern->test(subject, "https://example.test/");
  (void)pattern->exec(subject, "https://example.test/");
  return 0;
}
