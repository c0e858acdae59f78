#pragma once
// The keys and mouse buttons a desktop user expects of a window that shows web
// pages, one table of each (keyboard_shortcuts.cpp): F5 and Ctrl+R reload,
// Ctrl+Shift+R (and Ctrl+F5, Shift+F5) reload past the cache, Ctrl+plus /
// Ctrl+minus / Ctrl+0 zoom in, out and back, Ctrl+P prints through the
// engine's print dialog, Ctrl+F finds in the page and Ctrl+G / Ctrl+Shift+G go
// to its next / previous match, Ctrl+Shift+I shows the inspector where the
// developer tools are on, Alt+Left / Alt+Right, the Back and Forward keys and
// mouse buttons 8 and 9 go back and forward where there is somewhere to go.
// BackSpace is the page's: it would lose a typed draft. The zoom level is
// kept in `zoom_file` and set again when the next window is created with the
// same file.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/browsing/find_bar.h"

namespace shell {

void add_keyboard_shortcuts(GtkWindow* window, WebKitWebView* view, FindBar& find_bar,
                            std::string zoom_file);

}  // namespace shell
