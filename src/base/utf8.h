#pragma once
// UTF-8 checks and repair. Paths are bytes and URL input may be any bytes,
// but page code and the URL parser get text: ill-formed UTF-8 is repaired the
// way the Encoding Standard's decoder and web browsers do it, one U+FFFD per
// maximal ill-formed subpart (as the Unicode standard recommends).

#include <string>
#include <string_view>

namespace base {

bool is_valid_utf8(std::string_view bytes);

// `bytes` with every maximal ill-formed subpart replaced by U+FFFD.
std::string repair_utf8(std::string_view bytes);

}  // namespace base
