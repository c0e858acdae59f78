#pragma once
// Which addresses a page may hand to the desktop (the user's browser, mail
// client or phone application), and in what form. A page can make the desktop
// open only what a user could type into a browser's address bar, a mail link
// or a phone link: every other scheme would reach handlers that run local
// files (file:), script (javascript:), page-made content (data:, blob:) or
// programs registered for custom schemes. This is the one list of schemes for
// links, new windows and the context menu.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

enum class DesktopHandler { kBrowser, kMail, kPhone };

struct DesktopAddress {
  DesktopHandler handler;
  std::string uri;  // as the desktop gets it

  friend bool operator==(const DesktopAddress&, const DesktopAddress&) = default;
};

// The address for the desktop when `uri` is an absolute http, https, mailto
// or tel URL; nothing otherwise. Web addresses are the URL parser's
// serialisation. A mail address keeps only its recipients and the fields
// to, cc, bcc, subject and body, each written anew: a field such as
// attach=/home/user/.ssh/id_rsa, which some mail clients act on, never
// reaches the client. A phone address keeps only its number and parameters.
std::optional<DesktopAddress> address_for_desktop(std::string_view uri);

// Addresses in the log are cut to this many bytes: a page can make them as
// long as it likes.
inline constexpr std::size_t kLoggedAddressBytes = 200;

// `uri` as the log shows it: whole when short, else its first
// kLoggedAddressBytes bytes (never a partial UTF-8 sequence) and "...".
std::string address_for_log(std::string_view uri);

}  // namespace shell
