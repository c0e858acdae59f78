#pragma once
// The language value that spd-say's "-l" takes, from a language tag.

#include <string_view>

namespace orvik::speech {

// The text before the first hyphen or underscore (the whole tag when there is
// neither), letter case unchanged; may be empty.
std::string_view language_primary(std::string_view language_tag);

}  // namespace orvik::speech
