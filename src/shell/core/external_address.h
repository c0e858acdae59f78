#pragma once
// Which addresses a page may hand to the desktop (the user's browser or mail
// client). A page can make the desktop open only what a user could type into a
// browser's address bar or a mail link: every other scheme would reach
// handlers that run local files (file:), script (javascript:), page-made
// content (data:, blob:) or programs registered for custom schemes.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The address re-serialised by the URL parser when it is an absolute http,
// https or mailto URL; nothing otherwise.
std::optional<std::string> address_for_desktop(std::string_view uri);

}  // namespace shell
