#include "shell/window.h"

#include "shell/desktop/desktop_app_id.h"

namespace shell {
namespace {

// A new manager; the caller owns it.
WebKitUserContentManager* user_content(const std::vector<InitScript>& scripts) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  for (const InitScript& script : scripts) {
    if (script.source.empty()) continue;
    g_autoptr(WebKitUserScript) user_script =
        webkit_user_script_new(script.source.c_str(),
                               script.top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                     : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
  }
  return manager;
}

}  // namespace

WebViewWindow create_web_view_window(WebKitWebContext* context, const WindowOptions& options,
                                     const std::vector<InitScript>& scripts,
                                     std::string_view app_id) {
  g_autoptr(WebKitUserContentManager) content = user_content(scripts);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), FALSE);

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, options.width, options.height);
  if (options.min_width > 0 || options.min_height > 0) {
    // On the content, not the window: where the toolkit draws the title bar
    // and shadows itself (Wayland), a window minimum would include them and
    // leave the page less than the minimum. The window's own minimum, which
    // the toolkit tells the desktop, follows from its content's.
    gtk_widget_set_size_request(GTK_WIDGET(view), options.min_width > 0 ? options.min_width : -1,
                                options.min_height > 0 ? options.min_height : -1);
  }
  if (options.maximized) gtk_window_maximize(window);
  // The web view fills the window; the parts of the shell that show
  // something over it (notices) add it to the overlay.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  // Bars the window shows on demand sit above the page, which keeps the rest.
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* bars = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), bars, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), overlay, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  use_desktop_app_id(window, app_id);
  gtk_widget_show_all(column);
  return WebViewWindow{window, view, GTK_OVERLAY(overlay), GTK_BOX(bars)};
}

}  // namespace shell
