#include "shell/desktop/desktop_app_id.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <string>

namespace shell {
namespace {

#ifdef GDK_WINDOWING_WAYLAND
void on_map(GtkWidget* widget, gpointer data) {
  GdkWindow* gdk = gtk_widget_get_window(widget);
  // The toplevel exists from the first map on, and is made anew by each map
  // after a hide, with the toolkit's own app id again.
  if (gdk != nullptr && GDK_IS_WAYLAND_WINDOW(gdk)) {
    gdk_wayland_window_set_application_id(gdk, static_cast<const std::string*>(data)->c_str());
  }
}
#endif

}  // namespace

void use_desktop_app_id(GtkWindow* window, std::string_view app_id) {
#ifdef GDK_WINDOWING_WAYLAND
  if (app_id.empty()) return;
  g_signal_connect_data(
      window, "map", G_CALLBACK(on_map), new std::string(app_id),
      +[](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, G_CONNECT_AFTER);
#else
  (void)window;
  (void)app_id;
#endif
}

}  // namespace shell
