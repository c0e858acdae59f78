#pragma once
// UTF-8 checks. The URL parser works on scalar values; text that is not valid
// UTF-8 is first repaired the way the Encoding Standard's decoder does it
// (each maximal invalid subsequence becomes U+FFFD).

#include <string>
#include <string_view>

namespace url {

bool is_valid_utf8(std::string_view text);
std::string repair_utf8(std::string_view text);

}  // namespace url
