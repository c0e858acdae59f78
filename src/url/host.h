#pragma once
// The URL Standard's host parser; answers the host already serialised
// (a lower-case ASCII domain, dotted IPv4, "[...]" IPv6, or an opaque host).

#include <string>
#include <string_view>

#include "base/expected.h"
#include "url/parse_error.h"

namespace url {

// The URL Standard's forbidden host code points; the forbidden domain code
// points are these and C0 controls, '%' and DEL.
bool is_forbidden_host_code_point(char c);

// `is_opaque` is true for URLs whose scheme is not special.
base::Expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque);

}  // namespace url
