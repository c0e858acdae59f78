#include "shell/desktop/desktop_app_id.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <memory>
#include <string>

#include "shell/support/object_state.h"

namespace shell {
namespace {

#ifdef GDK_WINDOWING_WAYLAND
struct AppId {
  std::string name;
};

void on_map(GtkWidget* widget, AppId* app_id) {
  GdkWindow* gdk = gtk_widget_get_window(widget);
  // The toplevel exists from the first map on, and is made anew by each map
  // after a hide, with the toolkit's own app id again.
  if (gdk != nullptr && GDK_IS_WAYLAND_WINDOW(gdk)) {
    gdk_wayland_window_set_application_id(gdk, app_id->name.c_str());
  }
}
#endif

}  // namespace

void use_desktop_app_id(GtkWindow* window, std::string_view app_id) {
#ifdef GDK_WINDOWING_WAYLAND
  if (app_id.empty()) return;
  auto& id = own_with(window, std::make_unique<AppId>(AppId{std::string(app_id)}));
  g_signal_connect_after(window, "map", G_CALLBACK(on_map), &id);
#else
  (void)window;
  (void)app_id;
#endif
}

}  // namespace shell
