#pragma once
// What the engine said of a web view's recent navigations, kept for the
// downloads they turn into: the engine's download carries only its request,
// so whether a user's gesture led to it and in which frame it happened are
// learnt from the policy decisions before it. A download link becomes a
// download straight from its navigation; an attachment after the response,
// whose decision tells the frame.

#include <webkit2/webkit2.h>

#include <deque>
#include <optional>
#include <string>

#include "shell/core/download_start.h"

namespace shell {

class DownloadNavigations {
 public:
  // Notes what `decision` tells; takes no decision.
  void record(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

  // The user opened the context menu over `hit`: a download of what it
  // offers ("Download Linked File") is the user's own, though no navigation
  // leads to it.
  void offered_by_menu(WebKitHitTestResult* hit);

  // What led to a download of `uri`: the latest navigation to it or offer
  // of it; nothing when none did.
  std::optional<DownloadNavigation> behind(const char* uri) const;

 private:
  struct Entry {
    std::string digest;  // of the address: a data: address can be megabytes
    DownloadNavigation navigation;
  };
  void remember(Entry entry);
  const Entry* latest(const std::string& digest) const;

  std::deque<Entry> recent_;  // newest last
};

}  // namespace shell
