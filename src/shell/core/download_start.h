#pragma once
// Whether a download that a page started may be saved. A file that lands in
// the download folder without the user asking for it (a "drive-by" download
// from an advertisement or another site's frame) waits there under a name of
// the page's choosing, a launcher or a script that looks like a document. So
// only a trusted page in the main frame saves files by itself (an export that
// its script makes); any other frame, and any download the engine says too
// little about, needs the user's own gesture (a click, a key).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/invocation.h"

namespace shell {

// Where the navigation that turned into a download took place. The engine
// says so for a response (an attachment); a download link turns into a
// download before any response, and then it does not.
enum class DownloadFrame { kMain, kSub, kUnknown };

// What the engine told about the navigation that led to a download.
struct DownloadNavigation {
  DownloadFrame frame = DownloadFrame::kUnknown;
  bool user_gesture = false;
};

// A download as it starts: its request, and the navigation behind it, if the
// engine showed one (none for a download no page asked for).
struct DownloadStart {
  std::string uri{};
  std::optional<std::string> referer{};     // the request's Referer header
  std::optional<std::string> fetch_site{};  // its Sec-Fetch-Site header
  std::optional<DownloadNavigation> navigation{};
};

// The origin of the document that started the download, from what a page
// cannot forge: the engine's Referer (a page can only leave it out), the
// origin inside a blob: address (only that origin's documents make them), or
// the request's own origin where the engine marks the request same-origin.
// Nothing when none of them tells (a data: address, a suppressed referrer).
std::optional<PageOrigin> download_initiator(const DownloadStart& start,
                                             std::string_view local_scheme);

using TrustsOrigin = std::function<bool(const PageOrigin&)>;

// A user's gesture starts a download from any frame. Without one, only a
// navigation outside any subframe whose initiator is known and trusted does.
bool may_start_download(const DownloadStart& start, std::string_view local_scheme,
                        const TrustsOrigin& trusted);

}  // namespace shell
