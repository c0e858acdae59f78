#pragma once
// The page's context menu offers only what works in a window that never opens
// a second one: "Open Link" does what a click on the link does (the link
// rules), "Open Link in Browser" and "Open Image in Browser" hand a web
// address to the default browser in place of the engine's items for a new
// window; items that would ask for a new window (frames, video, audio) or
// save an image without asking where are gone, a link is downloaded only
// when it is a web address, and the inspector is offered only where the
// developer tools are on.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/core/external_address.h"
#include "shell/core/link_destination.h"

namespace shell {

// What the shell's own items do. Each is called on the user's choice.
struct ContextMenuChoices {
  // Where a click on the link would lead: an item that leads nowhere is not
  // offered.
  std::function<LinkDestination(const std::string& link)> destination;
  std::function<void(const std::string& link)> open_link;
  std::function<void(const DesktopAddress& address)> open_in_browser;
};

// Mends `menu` for what `hit` is; `inspector`: whether the developer tools
// are on. `choices` must outlive the menu's items.
void mend_context_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit, bool inspector,
                       const ContextMenuChoices& choices);

// Mends every context menu of `view`, for as long as it lives.
void mend_context_menus(WebKitWebView* view, ContextMenuChoices choices);

}  // namespace shell
