/*
 * Loads a JSON file for the conformance tests, first rewriting escapes of unpaired surrogates,
 * which the JSON parser would reject, to U+FFFD. Failures come back as an empty optional with a
 * message in error.
 */
#include "json_file.h"

#include <fstream>
#include <sstream>

namespace url::conformance {
namespace {

// Returns 0 to 0xFFFF, or -1 for a short or non-hex group. As -1 is no surrogate, a broken escape
// is copied unchanged for the parser to refuse.
int hex4(const std::string& text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    if (text[i + 1] != 'u') {
      out.append(text, i, 2);
      ++i;
      continue;
    }
    const int unit = hex4(text, i + 2);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 11 < text.size() + 0 && text.compare(i + 6, 2, "\\u") == 0) {
      const int next = hex4(text, i + 8);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(text, i, 12);
        i += 11;
        continue;
      }
    }
    if (high || low) {
      out += "\\uFFFD";
    } else {
      out.append(text, i, 6);
    }
    // With the loop's own step this passes the six characters of one escape.
    i += 5;
  }
  return out;
}

}  // namespace

std::optional<nlohmann::json> read_json_file(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  std::ostringstream content;
  content << file.rdbuf();
  // Without exceptions a parse error yields a discarded value; an empty file ends there too.
  nlohmann::json json = nlohmann::json::parse(replace_lone_surrogates(content.str()), nullptr,
                                              /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    error = "not valid JSON: " + path;
    return std::nullopt;
  }
  return json;
}

}  // namespace url::conformance
