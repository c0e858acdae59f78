#pragma once
// UTF-8 checks and repair. Paths are bytes and URL input may be any bytes,
// but page code and the URL parser get text: ill-formed UTF-8 is repaired the
// way the Encoding Standard's decoder and web browsers do it, one U+FFFD per
// maximal ill-formed subpart (as the Unicode standard recommends).

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed sequence that begins at `bytes[at]`, or 0 when it
// is ill-formed; `prefix` is then the length of its maximal ill-formed
// subpart (at least 1), which one U+FFFD stands for.
std::size_t well_formed_length(std::string_view bytes, std::size_t at, std::size_t& prefix);

// `bytes` with every maximal ill-formed subpart replaced by U+FFFD.
std::string repair_utf8(std::string_view bytes);

}  // namespace base
