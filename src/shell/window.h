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
  GtkWindow* window;    // owned by the toolkit
  WebKitWebView* view;  // owned by the window
  GtkOverlay* overlay;  // the view's place: what floats over the view goes into it
  GtkBox* bars;         // above the view, for bars such as the find bar
};

// Creates the window with its web view on `context`, with `scripts` injected
// at document start in the order given, known to the desktop by `app_id` (the
// name of the application's desktop entry). Its content is shown, the window
// is not: the caller shows it once the view has begun to load, so that the
// engine's first frame is the page's. A frame of the empty view painted before
// it would keep a second frame buffer, and the painting threads it started, in
// the web process for as long as the page lives. Loads nothing yet; the
// application adds it to itself.
WebViewWindow create_web_view_window(WebKitWebContext* context, const WindowOptions& options,
                                     const std::vector<InitScript>& scripts,
                                     std::string_view app_id);

}  // namespace shell
