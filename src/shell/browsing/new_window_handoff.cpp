#include "shell/browsing/new_window_handoff.h"

#include <optional>
#include <string>

#include "shell/core/external_address.h"
#include "shell/desktop/desktop_launch.h"
#include "shell/support/translation.h"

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

// window.open asks for a view directly; none is given.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  hand_over(view, action);
  return nullptr;
}

// The engine's "Open Link in New Window" reaches `create` as if no user had
// asked for it. Choosing it from the menu is the user's own act, so it becomes
// "Open Link in Browser", offered only for an address the desktop may get.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer) {
  if (!webkit_hit_test_result_context_is_link(hit)) return FALSE;
  const char* link = webkit_hit_test_result_get_link_uri(hit);
  const auto address = link != nullptr ? address_for_desktop(link) : std::nullopt;
  guint position = 0;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next, ++position) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (webkit_context_menu_item_get_stock_action(item) !=
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW) {
      continue;
    }
    webkit_context_menu_remove(menu, item);  // `entry` is gone with it
    if (address) {
      g_autoptr(GSimpleAction) action = g_simple_action_new("open-link-in-browser", nullptr);
      g_signal_connect_data(
          action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
            launch_default_for_uri(*static_cast<std::string*>(data), nullptr);
          }),
          new std::string(*address),
          +[](gpointer data, GClosure*) { delete static_cast<std::string*>(data); },
          GConnectFlags{});
      webkit_context_menu_insert(menu,
                                 webkit_context_menu_item_new_from_gaction(
                                     G_ACTION(action), tr("Open Link in Browser"), nullptr),
                                 static_cast<gint>(position));
    }
    break;
  }
  return FALSE;
}

}  // namespace

// A link with a target: decided here, so no new view is ever asked for.
bool hand_new_window_to_desktop(WebKitWebView* view, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return false;
  hand_over(view, navigation_action_of(decision, type));
  webkit_policy_decision_ignore(decision);
  return true;
}

void hand_new_windows_to_desktop(WebKitWebView* view) {
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace shell
