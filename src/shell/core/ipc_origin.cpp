#include "shell/core/ipc_origin.h"

#include "url/url.h"

namespace shell {

base::Expected<PageOrigin, std::string> classify_request_origin(
    std::optional<std::string_view> origin_header, std::string_view local_scheme) {
  if (!origin_header || origin_header->empty() || *origin_header == "null") {
    return base::Unexpected(std::string("request refused: no origin"));
  }
  const std::string_view header = *origin_header;
  if (!local_scheme.empty() && header.size() > local_scheme.size() + 3 &&
      header.substr(0, local_scheme.size()) == local_scheme &&
      header.substr(local_scheme.size(), 3) == "://") {
    return PageOrigin{.local = true, .url = document_origin(header, local_scheme)};
  }
  // Re-serialise, so that what the policy matches is exactly an origin and
  // nothing the header might carry beyond one.
  auto parsed = url::parse(header);
  if (!parsed) return base::Unexpected(std::string("request refused: unusable origin"));
  std::string origin = parsed->origin();
  if (origin == "null") return base::Unexpected(std::string("request refused: unusable origin"));
  return PageOrigin{.local = false, .url = std::move(origin)};
}

std::string document_origin(std::string_view uri, std::string_view local_scheme) {
  auto parsed = url::parse(uri);
  if (!parsed) return "null";
  if (!local_scheme.empty() && parsed->scheme() == local_scheme) {
    return std::string(local_scheme) + "://" + std::string(parsed->host());
  }
  return parsed->origin();
}

}  // namespace shell
