#include "shell/core/download_start.h"

#include "shell/core/ipc_origin.h"

namespace shell {
namespace {

std::optional<PageOrigin> origin_of(std::string_view uri, std::string_view local_scheme) {
  auto classified = classify_request_origin(document_origin(uri, local_scheme), local_scheme);
  if (!classified) return std::nullopt;
  return *std::move(classified);
}

}  // namespace

std::optional<PageOrigin> download_initiator(const DownloadStart& start,
                                             std::string_view local_scheme) {
  if (start.uri.starts_with("blob:")) return origin_of(start.uri, local_scheme);
  if (start.referer && !start.referer->empty()) return origin_of(*start.referer, local_scheme);
  // Without a referrer (the page's referrer policy), the engine's own mark
  // still tells a request that its document made for its own origin.
  if (start.fetch_site == "same-origin") return origin_of(start.uri, local_scheme);
  return std::nullopt;
}

bool may_start_download(const DownloadStart& start, std::string_view local_scheme,
                        const TrustsOrigin& trusted) {
  // No navigation seen: nothing says that a page, let alone the user, asked.
  if (!start.navigation) return false;
  if (start.navigation->user_gesture) return true;
  if (start.navigation->frame == DownloadFrame::kSub) return false;
  const auto initiator = download_initiator(start, local_scheme);
  return initiator && trusted(*initiator);
}

}  // namespace shell
