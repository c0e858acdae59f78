#pragma once
// The URL Pattern standard's tokenizer. Positions are byte offsets into the
// UTF-8 pattern text.

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "url/url_pattern_error.h"

namespace url::pattern {

enum class TokenType {
  kOpen,
  kClose,
  kRegexp,
  kName,
  kChar,
  kEscapedChar,
  kOtherModifier,
  kAsterisk,
  kEnd,
  kInvalidChar,
};

struct Token {
  TokenType type = TokenType::kEnd;
  std::size_t index = 0;   // where the token starts in the input
  std::string_view value;  // a view into the input
};

enum class TokenizePolicy { kStrict, kLenient };

base::Expected<std::vector<Token>, UrlPatternError> tokenize(std::string_view input,
                                                             TokenizePolicy policy);

bool is_valid_name_code_point(char32_t c, bool first);
// Decodes the code point at input[i] (valid UTF-8); `length` receives its size.
char32_t code_point_at(std::string_view input, std::size_t i, std::size_t& length);

}  // namespace url::pattern
