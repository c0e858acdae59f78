#pragma once
// JSON text that goes into page script as it is (an event's payload). Native
// code may build it from what a page sent, so it is checked and written out
// in one pass: nothing in it can end the value early or run as script of its
// own.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// `text` as compact JSON (no white space between tokens) in printable ASCII:
// every character beyond ASCII as a \u escape (a surrogate pair beyond the
// basic plane, so U+2028 and U+2029 never appear raw), and '<', '>', '&' and
// DEL as \u escapes too. Nothing when `text` is not one JSON value of well-formed
// UTF-8 by the rules of the shell's JSON parser (nlohmann::json): no comments,
// no trailing commas, escapes that name whole characters, finite numbers; a
// NUL byte after the value ends the text.
std::optional<std::string> script_json(std::string_view text);

}  // namespace shell
