#pragma once
// A top-level window holding one web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/window_options.h"

namespace shell {

struct WebViewWindow {
  GtkWindow* window;    // owned by the toolkit once shown
  WebKitWebView* view;  // owned by the window
  GtkOverlay* overlay;  // the view's place: what floats over the view goes into it
  GtkBox* bars;         // above the view, for bars such as the find bar
};

// Creates and shows the window with its web view on `context`, with `scripts`
// injected at document start in the order given, known to the desktop by
// `app_id` (the name of the application's desktop entry). Loads nothing yet;
// the application adds it to itself.
WebViewWindow create_web_view_window(WebKitWebContext* context, const WindowOptions& options,
                                     const std::vector<InitScript>& scripts,
                                     std::string_view app_id);

}  // namespace shell
