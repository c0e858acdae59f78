// Which downloads a page may start by itself, and which need the user.

#include "shell/core/download_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using shell::DownloadFrame;
using shell::DownloadNavigation;
using shell::DownloadStart;

constexpr char kPanel[] = "https://panel.orvik.test";
constexpr char kLocal[] = "orvik-local";

bool trusted(const shell::PageOrigin& origin) { return !origin.local && origin.url == kPanel; }

TEST(MayStartDownload, OnlyTheTrustedMainPageOrAUsersGesture) {
  // Four ways a download can come about: the main frame navigates, a subframe navigates, the frame
  // is not known (as with a download link), or the user acted. Only the last sets `user_gesture`.
  const auto main = DownloadNavigation{.frame = DownloadFrame::kMain};
  const auto sub = DownloadNavigation{.frame = DownloadFrame::kSub};
  const auto link = DownloadNavigation{.frame = DownloadFrame::kUnknown};
  const auto clicked = DownloadNavigation{.frame = DownloadFrame::kSub, .user_gesture = true};
  const std::string page = std::string(kPanel) + "/app/pexa-web?standalone=1";
  struct Case {
    const char* what;
    DownloadStart start;
    bool allowed;
  };
  // Without a gesture, two things must both hold: the initiator is the panel and the navigation is
  // not a subframe's. The frame the panel made fails on the second, although its referrer is the
  // panel's page. The main-frame navigation started by a foreign frame fails on the first,
  // although its target is the panel. A data: address names no initiator, so it needs the gesture
  // even on the panel's own page. In the last case the navigation is left out, and the panel's
  // referrer does not make up for that.
  const Case cases[] = {
      {"the panel's script exports a blob",
       {.uri = std::string("blob:") + kPanel + "/7d1c", .navigation = link},
       true},
      {"the panel's download link, no click",
       {.uri = std::string(kPanel) + "/export.csv", .referer = page, .navigation = link},
       true},
      {"the panel sends itself to an attachment",
       {.uri = std::string(kPanel) + "/export.csv", .referer = page, .navigation = main},
       true},
      {"the same under a no-referrer policy",
       {.uri = std::string(kPanel) + "/export.csv",
        .fetch_site = "same-origin",
        .navigation = main},
       true},
      {"a foreign frame's data: link",
       {.uri = "data:application/x-desktop,%5BDesktop%20Entry%5D", .navigation = link},
       false},
      {"the panel's own data: link, no click: the engine names no initiator",
       {.uri = "data:text/csv,a", .navigation = link},
       false},
      {"a foreign frame's blob",
       {.uri = "blob:https://ads.example.test/7d1c", .navigation = link},
       false},
      {"a foreign frame's same-origin download link",
       {.uri = "https://ads.example.test/driveby.desktop",
        .referer = "https://ads.example.test/frame",
        .navigation = link},
       false},
      {"a frame sends itself to an attachment",
       {.uri = "https://ads.example.test/driveby.desktop",
        .referer = "https://ads.example.test/frame",
        .navigation = sub},
       false},
      {"a frame the panel made loads an attachment",
       {.uri = "https://ads.example.test/driveby.desktop", .referer = page, .navigation = sub},
       false},
      {"a foreign frame sends the main frame to an attachment",
       {.uri = std::string(kPanel) + "/driveby.desktop",
        .referer = "https://ads.example.test/",
        .navigation = main},
       false},
      {"the same without a referrer",
       {.uri = "https://ads.example.test/driveby.desktop",
        .fetch_site = "cross-site",
        .navigation = main},
       false},
      {"a referrer that only looks like the panel's",
       {.uri = "https://ads.example.test/x.desktop",
        .referer = std::string(kPanel) + "@ads.example.test/",
        .navigation = link},
       false},
      {"a click in a foreign frame", {.uri = "data:text/plain,x", .navigation = clicked}, true},
      {"no navigation led to it",
       {.uri = std::string(kPanel) + "/export.csv", .referer = page},
       false},
  };
  for (const Case& c : cases) {
    // The predicate is passed in, so the rule itself knows nothing of the panel's address.
    EXPECT_EQ(shell::may_start_download(c.start, kLocal, trusted), c.allowed) << c.what;
  }
}

TEST(DownloadInitiator, ComesFromWhatAPageCannotForge) {
  const auto origin = [](const DownloadStart& start) -> std::optional<std::string> {
    // Flattened to text so that one comparison covers the local flag, the origin and the case
    // where no initiator is found.
    auto found = shell::download_initiator(start, kLocal);
    if (!found) return std::nullopt;
    return (found->local ? "local " : "") + found->url;
  };
  // The referrer decides, not the target, and only its origin remains: path, query and fragment
  // are dropped.
  EXPECT_EQ(origin({.uri = "https://a.orvik.test/x", .referer = "https://b.orvik.test/p?q#f"}),
            "https://b.orvik.test");
  // A blob address carries the origin that made it, and that wins over the referrer.
  EXPECT_EQ(origin({.uri = "blob:https://a.orvik.test/1", .referer = "https://b.orvik.test/"}),
            "https://a.orvik.test");
  // With no referrer, "same-origin" means that the initiator shares the target's origin, so the
  // origin is read from the target, port included.
  EXPECT_EQ(origin({.uri = "https://a.orvik.test:8443/x", .fetch_site = "same-origin"}),
            "https://a.orvik.test:8443");
  // An address with the scheme passed as `kLocal` is marked local, which `trusted` above rejects
  // whatever its url is.
  EXPECT_EQ(origin({.uri = "orvik-local://app/x", .fetch_site = "same-origin"}),
            "local orvik-local://app");
  // "same-site" would also fit a sibling host such as b.orvik.test, so it does not tell which
  // origin asked.
  EXPECT_EQ(origin({.uri = "https://a.orvik.test/x", .fetch_site = "same-site"}), std::nullopt);
  // An empty or unreadable referrer counts as none; it does not fall back to the target's origin.
  EXPECT_EQ(origin({.uri = "https://a.orvik.test/x", .referer = ""}), std::nullopt);
  EXPECT_EQ(origin({.uri = "data:text/plain,x", .referer = "not a url"}), std::nullopt);
  // The origin inside this blob address is the opaque "null", which names nobody.
  EXPECT_EQ(origin({.uri = "blob:null/1"}), std::nullopt);
}

}  // namespace
