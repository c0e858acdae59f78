// Addresses as a page can write them, any bytes at all. What reaches the
// desktop is one well-formed URL of a scheme it may get: a mail address with
// no field but to, cc, bcc, subject and body, a phone address with neither
// query nor fragment; cleaning it again changes nothing. The log's form of
// any address is short.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "shell/core/external_address.h"
#include "url/url.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "external_address_fuzz: %s: %.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

void check_mail_fields(std::string_view query) {
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const std::string_view name = pair.substr(0, pair.find('='));
    if (name != "to" && name != "cc" && name != "bcc" && name != "subject" && name != "body") {
      fail("mail field kept", name);
    }
    if (end == std::string_view::npos) break;
    query = query.substr(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view uri(reinterpret_cast<const char*>(data), size);
  const std::string logged = shell::address_for_log(uri);
  if (logged.size() > shell::kLoggedAddressBytes + 3) fail("log too long", logged);
  if (base::is_valid_utf8(uri) && !base::is_valid_utf8(logged)) fail("log cut a letter", logged);

  const auto address = shell::address_for_desktop(uri);
  if (!address) return 0;
  const auto parsed = url::parse(address->uri);
  if (!parsed || parsed->href() != address->uri)
    fail("not a URL as the parser writes it", address->uri);
  switch (address->handler) {
    case shell::DesktopHandler::kBrowser:
      if (parsed->scheme() != "http" && parsed->scheme() != "https") fail("browser", address->uri);
      break;
    case shell::DesktopHandler::kMail:
      if (parsed->scheme() != "mailto" || parsed->fragment()) fail("mail", address->uri);
      if (auto query = parsed->query()) check_mail_fields(*query);
      break;
    case shell::DesktopHandler::kPhone:
      if (parsed->scheme() != "tel" || parsed->query() || parsed->fragment()) {
        fail("phone", address->uri);
      }
      break;
  }
  const auto again = shell::address_for_desktop(address->uri);
  if (!again || !(*again == *address)) fail("not a fixed point", address->uri);
  return 0;
}
