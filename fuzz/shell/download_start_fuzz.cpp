// Downloads as a page can shape them, any bytes at all: the address, the
// Referer and Sec-Fetch-Site lines, then one byte for the navigation behind
// it (bits 0-1: main frame, subframe, not told, none; bit 2: a user's
// gesture). Without a gesture only an initiator that is exactly the trusted
// origin saves a file, never one from a subframe or without a navigation,
// and every initiator is an origin in its one serialised form.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/core/download_start.h"
#include "shell/core/ipc_origin.h"

namespace {

constexpr char kTrusted[] = "https://panel.orvik.test";
constexpr char kLocal[] = "orvik-local";

[[noreturn]] void fail(const char* what, const shell::DownloadStart& start) {
  std::fprintf(stderr, "download_start_fuzz: %s: %s | %s | %s\n", what, start.uri.c_str(),
               start.referer.value_or("-").c_str(), start.fetch_site.value_or("-").c_str());
  std::abort();
}

std::string_view next_line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

std::optional<std::string> header(std::string_view line) {
  if (line.empty()) return std::nullopt;
  return std::string(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data), size - 1);
  const std::uint8_t facts = data[size - 1];
  shell::DownloadStart start;
  start.uri = std::string(next_line(rest));
  start.referer = header(next_line(rest));
  start.fetch_site = header(next_line(rest));
  const auto frame = static_cast<unsigned>(facts & 3u);
  if (frame != 3) {
    start.navigation =
        shell::DownloadNavigation{.frame = frame == 0   ? shell::DownloadFrame::kMain
                                           : frame == 1 ? shell::DownloadFrame::kSub
                                                        : shell::DownloadFrame::kUnknown,
                                  .user_gesture = (facts & 4u) != 0};
  }

  const auto trusted = [](const shell::PageOrigin& origin) {
    return !origin.local && origin.url == kTrusted;
  };
  const bool allowed = shell::may_start_download(start, kLocal, trusted);
  const auto initiator = shell::download_initiator(start, kLocal);
  if (initiator && !initiator->local &&
      shell::document_origin(initiator->url, kLocal) != initiator->url) {
    fail("initiator not a serialised origin", start);
  }
  if (!start.navigation) {
    if (allowed) fail("allowed without a navigation", start);
    return 0;
  }
  if (start.navigation->user_gesture) {
    if (!allowed) fail("refused a user's gesture", start);
    return 0;
  }
  if (allowed && start.navigation->frame == shell::DownloadFrame::kSub) {
    fail("allowed from a subframe", start);
  }
  if (allowed && (!initiator || initiator->local || initiator->url != kTrusted)) {
    fail("allowed for another initiator", start);
  }
  return 0;
}
