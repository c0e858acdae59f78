#include "shell/core/external_address.h"

#include "url/url.h"

namespace shell {

std::optional<std::string> address_for_desktop(std::string_view uri) {
  auto parsed = url::parse(uri);
  if (!parsed) return std::nullopt;
  const std::string_view scheme = parsed->scheme();
  if (scheme != "http" && scheme != "https" && scheme != "mailto") return std::nullopt;
  // The parser's serialisation, not the page's text: the handler gets one
  // well-formed URL whatever spacing or escapes the page wrote.
  return std::string(parsed->href());
}

}  // namespace shell
