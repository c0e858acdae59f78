#include "shell/core/ipc_request_target.h"

#include "shell/core/scheme_address.h"
#include "url/percent_encode.h"

namespace shell {

std::optional<RequestTarget> parse_request_target(std::string_view uri) {
  static const std::string prefix = scheme_root(kIpcScheme);
  if (!uri.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = uri.substr(prefix.size());
  constexpr std::string_view kJson = "/json?";
  constexpr std::string_view kBytes = "/bytes?";
  RequestTarget target;
  std::string_view encoded;
  if (rest.starts_with(kJson)) {
    encoded = rest.substr(kJson.size());
  } else if (rest.starts_with(kBytes)) {
    encoded = rest.substr(kBytes.size());
    target.raw_body = true;
  } else {
    return std::nullopt;
  }
  // The page encodes the whole name, so a '/', '?' or '#' here was never part
  // of it. An empty name is a name like any other, for the policy to refuse.
  if (encoded.find_first_of("/?#") != std::string_view::npos) return std::nullopt;
  target.command = url::percent_decode(encoded);
  return target;
}

}  // namespace shell
