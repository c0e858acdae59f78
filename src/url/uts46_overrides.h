#pragma once
// Brings a domain up to the current UTS #46 mapping table before ICU, whose
// own copy of the table is frozen at its Unicode version (ICU 72: 15.0).

#include <optional>
#include <string>
#include <string_view>

namespace url {

// `domain` is valid UTF-8. Code points whose mapping changed are replaced by
// their current mapping (nothing for ignored ones); nullopt when the domain
// holds a code point that is disallowed now but that ICU accepts. Code points
// that ICU does not know stay as they are, so ICU refuses them.
std::optional<std::string> apply_uts46_overrides(std::string_view domain);

}  // namespace url
