#pragma once
// Paths are bytes; page code gets text.

#include <string>
#include <string_view>

namespace orvik::update {

// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one
// replacement per maximal ill-formed subpart (as the Unicode standard
// recommends and web browsers do).
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace orvik::update
