#pragma once
// What a developer build gives the people who write the panel: the web
// inspector (its context-menu item and Ctrl+Shift+I) and the pages' console
// messages on the program's standard error. A release build has neither.

#include <webkit2/webkit2.h>

#include <string>

namespace shell {

// The script that carries console messages out of every frame; the view must
// be made with it among its document-start scripts, for all frames.
std::string console_forwarding_script();

// Turns the inspector on for `view` and writes what the script above sends to
// standard error, one line a message.
void open_developer_tools_to(WebKitWebView* view);

// Ctrl+Shift+I: shows the inspector of a view that has developer tools.
void show_inspector(WebKitWebView* view);

}  // namespace shell
