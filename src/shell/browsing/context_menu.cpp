#include "shell/browsing/context_menu.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "shell/support/object_state.h"
#include "shell/support/translation.h"

namespace shell {
namespace {

// The state of one of the shell's own items, owned by its action.
struct Choice {
  const ContextMenuChoices* choices;
  std::string link;
  std::optional<DesktopAddress> address;  // for the browser's items
};

void on_activate(GSimpleAction*, GVariant*, Choice* choice) {
  if (choice->address) {
    choice->choices->open_in_browser(*choice->address);
  } else {
    choice->choices->open_link(choice->link);
  }
}

WebKitContextMenuItem* own_item(const char* name, const std::string& label,
                                std::unique_ptr<Choice> choice) {
  g_autoptr(GSimpleAction) action = g_simple_action_new(name, nullptr);
  Choice& owned = own_with(action, std::move(choice));
  g_signal_connect(action, "activate", G_CALLBACK(on_activate), &owned);
  return webkit_context_menu_item_new_from_gaction(G_ACTION(action), label.c_str(), nullptr);
}

std::optional<DesktopAddress> browser_address(const char* uri) {
  auto address = uri != nullptr ? address_for_desktop(uri) : std::nullopt;
  if (!address || address->handler != DesktopHandler::kBrowser) return std::nullopt;
  return address;
}

bool is_separator(WebKitContextMenuItem* item) {
  return webkit_context_menu_item_is_separator(item) != FALSE;
}

// No separator at either end or after another, once items are gone.
void tidy_separators(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> items;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(entry->data));
  }
  bool after_item = false;
  WebKitContextMenuItem* pending = nullptr;
  for (WebKitContextMenuItem* item : items) {
    if (!is_separator(item)) {
      after_item = true;
      pending = nullptr;
      continue;
    }
    if (!after_item || pending != nullptr) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    pending = item;
  }
  if (pending != nullptr) webkit_context_menu_remove(menu, pending);
}

// The replacement for an item of the engine's, or nullptr to drop it; the
// item itself when it stays.
WebKitContextMenuItem* mended(WebKitContextMenuItem* item, WebKitHitTestResult* hit, bool inspector,
                              const ContextMenuChoices& choices) {
  const char* link = webkit_hit_test_result_get_link_uri(hit);
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      if (link == nullptr) return nullptr;
      if (const auto way = choices.destination(link).way;
          way == LinkDestination::Way::kNowhere || way == LinkDestination::Way::kEngine) {
        return nullptr;
      }
      return own_item("open-link", tr("Open Link"),
                      std::make_unique<Choice>(Choice{&choices, link, std::nullopt}));
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW: {
      // The engine sends it as if no user had asked; choosing it from the
      // menu is the user's own act.
      auto address = browser_address(link);
      if (!address) return nullptr;
      return own_item("open-link-in-browser", tr("Open Link in Browser"),
                      std::make_unique<Choice>(Choice{&choices, "", std::move(address)}));
    }
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW: {
      auto address = browser_address(webkit_hit_test_result_get_image_uri(hit));
      if (!address) return nullptr;
      return own_item("open-image-in-browser", tr("Open Image in Browser"),
                      std::make_unique<Choice>(Choice{&choices, "", std::move(address)}));
    }
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return browser_address(link) ? item : nullptr;
    // A download goes into the download folder without asking, which is not
    // what "Save Image As" promises.
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    // Each asks for a new window, which is never given.
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return nullptr;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return inspector ? item : nullptr;
    default:
      return item;
  }
}

struct MenuMender {
  ContextMenuChoices choices;
};

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, MenuMender* mender) {
  const bool inspector =
      webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)) != FALSE;
  mend_context_menu(menu, hit, inspector, mender->choices);
  return FALSE;
}

}  // namespace

void mend_context_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit, bool inspector,
                       const ContextMenuChoices& choices) {
  std::vector<WebKitContextMenuItem*> items;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(entry->data));
  }
  guint position = 0;
  for (WebKitContextMenuItem* item : items) {
    WebKitContextMenuItem* replacement = mended(item, hit, inspector, choices);
    if (replacement == item) {
      ++position;
      continue;
    }
    // The menu holds the only reference to `item`.
    webkit_context_menu_remove(menu, item);
    if (replacement != nullptr) {
      webkit_context_menu_insert(menu, replacement, static_cast<gint>(position));
      ++position;
    }
  }
  tidy_separators(menu);
}

void mend_context_menus(WebKitWebView* view, ContextMenuChoices choices) {
  auto& mender = own_with(view, std::make_unique<MenuMender>(MenuMender{std::move(choices)}));
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &mender);
}

}  // namespace shell
