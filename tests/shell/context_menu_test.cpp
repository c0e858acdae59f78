// The context menu as the shell mends it, for a link, an image and the page:
// only items that work, the shell's own items handing over the right
// address. Needs a display (run under xvfb-run).

#include "shell/browsing/context_menu.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace shell {
namespace {

using Action = WebKitContextMenuAction;

// What the tests compare of a menu item. The label holds the name of the item's action, not the
// text shown to the user, so wording can change without touching the expected tables.
struct Item {
  Action action;
  std::string label;  // the shell's own items only

  friend bool operator==(const Item&, const Item&) = default;
};

// Lets GoogleTest print readable items when two lists differ; the action appears as its number.
std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << item.action << " " << item.label;
}

// The engine's menu for `context`: its items in its usual order.
WebKitContextMenu* engine_menu(const std::vector<Action>& actions) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (Action action : actions) {
    // NO_ACTION stands for a separator on the way in, and items_of() reads a separator back as the
    // same value, so one constant serves both the input and the expected lists. The menu takes
    // over each new item's floating reference, so nothing is released here.
    webkit_context_menu_append(menu, action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                         ? webkit_context_menu_item_new_separator()
                                         : webkit_context_menu_item_new_from_stock_action(action));
  }
  return menu;
}

// Builds a hit result directly, without a page or a pointer event. Either address may be null: the
// property list ends at a null name, not at a null value.
WebKitHitTestResult* hit(guint context, const char* link, const char* image) {
  return WEBKIT_HIT_TEST_RESULT(g_object_new(WEBKIT_TYPE_HIT_TEST_RESULT, "context", context,
                                             "link-uri", link, "image-uri", image, nullptr));
}

std::vector<Item> items_of(WebKitContextMenu* menu) {
  std::vector<Item> items;
  // The list belongs to the menu, so it is walked but not freed.
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    const Action action = webkit_context_menu_item_get_stock_action(item);
    GAction* own = webkit_context_menu_item_get_gaction(item);
    std::string label;
    // Stock items keep an empty label even if they carry an action, so the expected tables need
    // names for the shell's own items only.
    if (action == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM && own != nullptr) {
      label = g_action_get_name(own);
    }
    items.push_back({action, label});
  }
  return items;
}

// Activates the shell's item named `name`.
void choose(WebKitContextMenu* menu, const char* name) {
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    GAction* own = webkit_context_menu_item_get_gaction(WEBKIT_CONTEXT_MENU_ITEM(entry->data));
    if (own != nullptr && std::string(g_action_get_name(own)) == name) {
      g_action_activate(own, nullptr);
      return;
    }
  }
  // Reached only when no item had the name. Without this a missing item would show up merely as an
  // empty record later on.
  ADD_FAILURE() << "no item " << name;
}

// Stands in for the shell around the menu: it decides where a link leads and records what the
// chosen items hand over. Each test gets a new fixture, so the two records start empty.
class ContextMenu : public ::testing::Test {
 protected:
  // Runs once, before the first test. The checking form of the call reports a missing display as
  // false instead of ending the process, so it appears as a test failure.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  // The callbacks capture the fixture and write to members declared after this one. That holds
  // because they run only when an item is chosen, once the whole fixture exists.
  ContextMenuChoices choices{
      .destination =
          [](const std::string& link) {
            // A search that may match only at position 0 is a prefix test. Links with this scheme
            // lead nowhere, and any other link, mailto and tel included, counts as opening in the
            // window.
            if (link.rfind("custom-app:", 0) == 0) {
              return LinkDestination{LinkDestination::Way::kNowhere, std::nullopt};
            }
            return LinkDestination{LinkDestination::Way::kInWindow, std::nullopt};
          },
      .open_link = [this](const std::string& link) { opened.push_back(link); },
      .open_in_browser = [this](const DesktopAddress& address) { handed.push_back(address.uri); }};
  std::vector<std::string> opened;
  std::vector<std::string> handed;
};

constexpr Action kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
constexpr Action kCustom = WEBKIT_CONTEXT_MENU_ACTION_CUSTOM;

// Ends with a separator and the inspector on purpose: when the inspector is taken out, the
// separator before it would be left dangling at the end.
const std::vector<Action> kLinkAndImageMenu = {
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
    kSeparator,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
    kSeparator,
    WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
};

TEST_F(ContextMenu, OffersTheShellsItemsForAWebLinkAndImage) {
  g_autoptr(WebKitContextMenu) menu = engine_menu(kLinkAndImageMenu);
  g_autoptr(WebKitHitTestResult) target =
      hit(WEBKIT_HIT_TEST_RESULT_CONTEXT_LINK | WEBKIT_HIT_TEST_RESULT_CONTEXT_IMAGE,
          "https://other.example.test/page", "https://cdn.example.test/a.png");
  mend_context_menu(menu, target, false, choices);
  // Eleven items become eight. Both ways to open the link turn into the shell's own items, and so
  // does opening the image, each in its old place. The image download goes, and so do the
  // inspector and the separator before it.
  const std::vector<Item> expected = {
      {kCustom, "open-link"},
      {kCustom, "open-link-in-browser"},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, ""},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, ""},
      {kSeparator, ""},
      {kCustom, "open-image-in-browser"},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, ""},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, ""},
  };
  EXPECT_EQ(items_of(menu), expected);

  choose(menu, "open-link");
  choose(menu, "open-link-in-browser");
  choose(menu, "open-image-in-browser");
  EXPECT_EQ(opened, std::vector<std::string>{"https://other.example.test/page"});
  // The order follows the choices above. The image item must hand over the image's address,
  // although the hit also carries a link.
  EXPECT_EQ(handed, (std::vector<std::string>{"https://other.example.test/page",
                                              "https://cdn.example.test/a.png"}));
}

TEST_F(ContextMenu, OffersNoBrowserOrDownloadForOtherLinksAndImages) {
  struct Case {
    const char* link;
    const char* image;
    std::vector<Item> expected;
  };
  // All rows start from the same engine menu, so the differences come from the addresses alone.
  // None of these images is a web address, so both the item that opens the image and the one that
  // downloads it disappear, while the two copy items stay.
  const Case cases[] = {
      // A mail link opens as its click does; there is nothing to download.
      {"mailto:a@example.test?attach=/etc/passwd",
       "data:image/png;base64,iVBORw0KGgo=",
       {{kCustom, "open-link"},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, ""},
        {kSeparator, ""},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, ""},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, ""}}},
      {"tel:+1-555-0100",
       "blob:https://panel.orvik.test/1",
       {{kCustom, "open-link"},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, ""},
        {kSeparator, ""},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, ""},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, ""}}},
      // A link that leads nowhere offers only to be copied.
      {"custom-app:open",
       "file:///etc/hostname",
       {{WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, ""},
        {kSeparator, ""},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, ""},
        {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, ""}}},
  };
  for (const Case& c : cases) {
    // The menu is changed in place, so every row needs a fresh one.
    g_autoptr(WebKitContextMenu) menu = engine_menu(kLinkAndImageMenu);
    g_autoptr(WebKitHitTestResult) target =
        hit(WEBKIT_HIT_TEST_RESULT_CONTEXT_LINK | WEBKIT_HIT_TEST_RESULT_CONTEXT_IMAGE, c.link,
            c.image);
    mend_context_menu(menu, target, false, choices);
    EXPECT_EQ(items_of(menu), c.expected) << c.link;
  }
}

TEST_F(ContextMenu, DropsItemsForNewWindowsAndKeepsTheInspectorOnlyWithTheDeveloperTools) {
  // The three new-window items stand between two separators, so removing them leaves the
  // separators side by side. Eight items should become two without the inspector and four with it.
  const std::vector<Action> page = {
      WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
      WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
      kSeparator,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
      kSeparator,
      WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
  };
  g_autoptr(WebKitHitTestResult) target =
      hit(WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT, nullptr, nullptr);
  for (bool inspector : {false, true}) {
    g_autoptr(WebKitContextMenu) menu = engine_menu(page);
    mend_context_menu(menu, target, inspector, choices);
    std::vector<Item> expected = {{WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, ""},
                                  {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, ""}};
    // With the inspector kept, one of the two neighbouring separators remains to set it apart.
    // Without it, a separator would have nothing below it, so none is expected.
    if (inspector) {
      expected.push_back({kSeparator, ""});
      expected.push_back({WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, ""});
    }
    EXPECT_EQ(items_of(menu), expected) << inspector;
  }
}

}  // namespace
}  // namespace shell
