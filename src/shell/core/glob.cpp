#include "shell/core/glob.h"

#include <cstddef>

namespace shell {
namespace {

// Matches the class that starts at pattern[i] == '[' against `c`. Answers the
// index just past the class, or 0 when the class is not closed.
std::size_t match_class(std::string_view pattern, std::size_t i, char c, bool& matched) {
  std::size_t j = i + 1;
  bool negated = false;
  if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
    negated = true;
    ++j;
  }
  bool found = false;
  bool first = true;
  while (j < pattern.size() && (pattern[j] != ']' || first)) {
    first = false;
    const auto low = static_cast<unsigned char>(pattern[j]);
    if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
      const auto high = static_cast<unsigned char>(pattern[j + 2]);
      const auto value = static_cast<unsigned char>(c);
      found = found || (low <= value && value <= high);
      j += 3;
    } else {
      found = found || pattern[j] == c;
      ++j;
    }
  }
  if (j >= pattern.size()) return 0;
  matched = found != negated;
  return j + 1;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy matching with one back-track point: the last '*' seen. This is
  // linear in practice and never recurses.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        star = p++;
        star_text = t;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++t;
        continue;
      }
      if (pc == '[') {
        bool matched = false;
        const std::size_t next = match_class(pattern, p, text[t], matched);
        if (next != 0) {
          if (matched) {
            p = next;
            ++t;
            continue;
          }
        } else if (text[t] == '[') {
          ++p;
          ++t;
          continue;
        }
      } else if (pc == text[t]) {
        ++p;
        ++t;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    p = star + 1;
    t = ++star_text;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace shell
