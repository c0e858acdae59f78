#include "shell/core/external_address.h"

#include <array>

#include "base/ascii.h"
#include "url/percent_encode.h"
#include "url/url.h"

namespace shell {
namespace {

// Written anew from their decoded text, so that no client reads a field
// name, a separator or an address out of an escape the page wrote.
constexpr std::array<std::string_view, 5> kMailFields = {"to", "cc", "bcc", "subject", "body"};
// Recipients keep the characters of addresses and lists; values keep only
// the unreserved ones.
constexpr url::EncodeSet kRecipientSet = url::kC0ControlSet.with(" \"#<>?^`{}/:;=[\\]|$%&");
constexpr url::EncodeSet kFieldValueSet = url::kComponentSet;
// A number, its visual separators and its ;name=value parameters.
constexpr url::EncodeSet kPhoneSet = url::kC0ControlSet.with(" \"#<>?^`{}/:[\\]|$%&,@");

bool is_mail_field(std::string_view name) {
  for (std::string_view field : kMailFields) {
    if (name == field) return true;
  }
  return false;
}

std::string mail_address(const url::Url& parsed) {
  std::string out = "mailto:";
  url::percent_encode_append(out, url::percent_decode(parsed.pathname()), kRecipientSet);
  const auto query = parsed.query();
  if (!query) return out;
  char separator = '?';
  std::string_view rest = *query;
  while (!rest.empty()) {
    const std::size_t end = rest.find('&');
    const std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t equals = pair.find('=');
    const std::string name = base::ascii_lower(url::percent_decode(pair.substr(0, equals)));
    if (!is_mail_field(name)) continue;
    out += separator;
    separator = '&';
    out += name;
    out += '=';
    if (equals != std::string_view::npos) {
      url::percent_encode_append(out, url::percent_decode(pair.substr(equals + 1)), kFieldValueSet);
    }
  }
  return out;
}

std::string phone_address(const url::Url& parsed) {
  std::string out = "tel:";
  url::percent_encode_append(out, url::percent_decode(parsed.pathname()), kPhoneSet);
  return out;
}

}  // namespace

std::optional<DesktopAddress> address_for_desktop(std::string_view uri) {
  auto parsed = url::parse(uri);
  if (!parsed) return std::nullopt;
  const std::string_view scheme = parsed->scheme();
  if (scheme == "http" || scheme == "https") {
    // The parser's serialisation, not the page's text: the handler gets one
    // well-formed URL whatever spacing or escapes the page wrote.
    return DesktopAddress{DesktopHandler::kBrowser, std::string(parsed->href())};
  }
  if (scheme == "mailto") return DesktopAddress{DesktopHandler::kMail, mail_address(*parsed)};
  if (scheme == "tel" && !parsed->pathname().empty()) {
    return DesktopAddress{DesktopHandler::kPhone, phone_address(*parsed)};
  }
  return std::nullopt;
}

std::string address_for_log(std::string_view uri) {
  if (uri.size() <= kLoggedAddressBytes) return std::string(uri);
  std::size_t cut = kLoggedAddressBytes;
  // Back to the start of the sequence the cut falls into.
  while (cut > 0 && (static_cast<unsigned char>(uri[cut]) & 0xC0) == 0x80) --cut;
  return std::string(uri.substr(0, cut)) + "...";
}

}  // namespace shell
