#include "shell/browsing/download_navigations.h"

#include "shell/support/policy_decider.h"

namespace shell {
namespace {

// Enough for the navigations of a busy page between a download's own
// navigation and its start; one pushed out only costs a refused download.
constexpr std::size_t kMaxRecent = 256;

std::string digest_of(const char* uri) {
  g_autofree char* digest =
      g_compute_checksum_for_string(G_CHECKSUM_SHA256, uri != nullptr ? uri : "", -1);
  return digest;
}

const char* request_uri(WebKitURIRequest* request) {
  return request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
}

}  // namespace

void DownloadNavigations::record(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  Entry entry;
  if (WebKitNavigationAction* action = navigation_action_of(decision, type)) {
    entry.digest = digest_of(request_uri(webkit_navigation_action_get_request(action)));
    entry.navigation.user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    entry.digest = digest_of(request_uri(webkit_response_policy_decision_get_request(response)));
    // The gesture is the navigation's that asked for it (redirects keep it).
    if (const Entry* asked = latest(entry.digest)) {
      entry.navigation.user_gesture = asked->navigation.user_gesture;
    }
    entry.navigation.frame = webkit_response_policy_decision_is_main_frame_main_resource(response)
                                 ? DownloadFrame::kMain
                                 : DownloadFrame::kSub;
  } else {
    return;
  }
  remember(std::move(entry));
}

void DownloadNavigations::offered_by_menu(WebKitHitTestResult* hit) {
  // As if the user had followed them: a page's own later navigation to the
  // same address comes after, and is judged by itself.
  for (const char* uri :
       {webkit_hit_test_result_get_link_uri(hit), webkit_hit_test_result_get_image_uri(hit),
        webkit_hit_test_result_get_media_uri(hit)}) {
    if (uri != nullptr) remember(Entry{digest_of(uri), DownloadNavigation{.user_gesture = true}});
  }
}

std::optional<DownloadNavigation> DownloadNavigations::behind(const char* uri) const {
  if (const Entry* entry = latest(digest_of(uri))) return entry->navigation;
  return std::nullopt;
}

void DownloadNavigations::remember(Entry entry) {
  recent_.push_back(std::move(entry));
  if (recent_.size() > kMaxRecent) recent_.pop_front();
}

const DownloadNavigations::Entry* DownloadNavigations::latest(const std::string& digest) const {
  for (auto entry = recent_.rbegin(); entry != recent_.rend(); ++entry) {
    if (entry->digest == digest) return &*entry;
  }
  return nullptr;
}

}  // namespace shell
