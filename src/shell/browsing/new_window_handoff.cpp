#include "shell/browsing/new_window_handoff.h"

namespace shell {
namespace {

void hand_over(DesktopHandover& handover, WebKitNavigationAction* action) {
  // Without a gesture a page could open the user's browser at will: pop-ups,
  // or a stream of addresses.
  if (!webkit_navigation_action_is_user_gesture(action)) return;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) return;
  if (auto address = address_for_desktop(uri)) handover.hand_over_on_gesture(*address);
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, DesktopHandover* handover) {
  hand_over(*handover, action);
  return nullptr;
}

}  // namespace

void hand_new_windows_to_desktop(WebKitWebView* view, DesktopHandover& handover) {
  g_signal_connect(view, "create", G_CALLBACK(on_create), &handover);
}

PolicyDecider new_windows_to_desktop(DesktopHandover& handover) {
  return
      [&handover](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return false;
        hand_over(handover, navigation_action_of(decision, type));
        // Decided here, so that no new view is ever asked for.
        webkit_policy_decision_ignore(decision);
        return true;
      };
}

}  // namespace shell
