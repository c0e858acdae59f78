#pragma once
// Parsing a request's JSON payload. Same result as Json::parse(text, nullptr,
// false), a discarded value for text that is not JSON, but an object of plain
// ASCII string members, the shape in which a page sends a large string
// argument ({"data":"<megabytes of text>"}), is read in one pass without the
// general parser, whose per-character cost would make such a request take
// longer to parse than to use. The text is taken by value: an object of one
// member keeps the text's own buffer as the member's string, so a large
// argument is not copied.

#include <cstddef>
#include <string>

#include "shell/core/invocation.h"

namespace shell {

// Deeper payloads are refused (a discarded value): copying and serialising a
// JSON value recurse once per level, and a page could otherwise send a
// nesting deep enough to overflow the main thread's stack.
inline constexpr std::size_t kMaxPayloadNesting = 256;

Json parse_json_payload(std::string text);

}  // namespace shell
