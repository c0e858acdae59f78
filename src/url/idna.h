#pragma once
// The URL Standard's "domain to ASCII" (not strict), over ICU's UTS #46.

#include <string>
#include <string_view>

#include "base/expected.h"
#include "url/parse_error.h"

namespace url {

// `domain` is valid UTF-8 (already percent-decoded).
base::Expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

}  // namespace url
