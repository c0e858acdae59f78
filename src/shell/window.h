#pragma once
// A top-level window holding one web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/window_options.h"

namespace shell {

struct WebViewWindow {
  GtkWindow* window;    // owned by the toolkit once shown
  WebKitWebView* view;  // owned by the window
};

// Creates and shows the window with its web view on `context`, with `scripts`
// injected at document start in the order given. Loads nothing yet.
WebViewWindow create_web_view_window(
    GtkApplication* app, WebKitWebContext* context, const WindowOptions& options,
    const std::vector<InitScript>& scripts);

}  // namespace shell
