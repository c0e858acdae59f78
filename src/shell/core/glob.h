#pragma once
// Glob patterns over whole labels (window and web-view labels of the access
// policy): '*' any run of characters, '?' one character, "[...]" one
// character of a set with ranges ("a-z"), negated by a leading '!' or '^'.
// Characters are bytes; a '[' without a closing ']' matches itself.

#include <string_view>

namespace shell {

bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace shell
