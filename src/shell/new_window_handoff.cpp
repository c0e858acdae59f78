#include "shell/new_window_handoff.h"

#include <string>

#include "shell/core/external_address.h"
#include "shell/desktop_launch.h"

namespace shell {
namespace {

void hand_over(WebKitWebView* view, WebKitNavigationAction* action) {
  // Without a gesture a page could open the user's browser at will: pop-ups,
  // or a stream of addresses.
  if (!webkit_navigation_action_is_user_gesture(action)) return;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) return;
  auto address = address_for_desktop(uri);
  if (!address) return;
  launch_default_for_uri(*address, GTK_WIDGET(view),
                         [address = *address](const std::string& error) {
                           if (!error.empty())
                             g_message("cannot open %s: %s", address.c_str(), error.c_str());
                         });
}

// A link with a target: decided here, so no new view is ever asked for.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  hand_over(view, webkit_navigation_policy_decision_get_navigation_action(
                      WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open and the context menu ask for a view directly; none is given.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  hand_over(view, action);
  return nullptr;
}

}  // namespace

void hand_new_windows_to_desktop(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace shell
