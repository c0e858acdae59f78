#include "shell/ipc/navigation_guard.h"

#include <string>
#include <string_view>

#include "shell/core/ipc_request_target.h"

namespace shell {
namespace {

bool is_request_scheme(const char* uri) {
  if (uri == nullptr) return false;
  static const std::string prefix = std::string(kIpcScheme) + ":";
  // Schemes are case-insensitive; the engine lower-cases them, but be sure.
  return g_ascii_strncasecmp(uri, prefix.c_str(), prefix.size()) == 0;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (!is_request_scheme(webkit_uri_request_get_uri(request))) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void refuse_navigations_into_request_scheme(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace shell
