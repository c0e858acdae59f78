// window.*: the window that holds the requesting web view, and the monitors.
// Sizes and positions are in physical pixels (logical pixels times the scale
// factor), so that they compare with the monitors' and do not change meaning
// between displays.
#include <gtk/gtk.h>

#include <array>

#include "shell/builtins/builtin_context.h"

namespace shell {
namespace {

Json size_json(int width, int height, int scale) {
  return Json{{"width", width * scale}, {"height", height * scale}};
}

Json position_json(int x, int y, int scale) { return Json{{"x", x * scale}, {"y", y * scale}}; }

GtkWindow* window_of(const BuiltinContext& context) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(context.view));
  return gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel)
                                                                     : nullptr;
}

Outcome no_window() { return base::Unexpected(std::string("web view has no window")); }

int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk == nullptr ? GdkWindowState{} : gdk_window_get_state(gdk);
}

Json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return Json(nullptr);
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{{"name", model == nullptr ? Json(nullptr) : Json(model)},
              {"size", size_json(geometry.width, geometry.height, scale)},
              {"position", position_json(geometry.x, geometry.y, scale)},
              {"scale_factor", scale}};
}

// Runs `query` on the request's window, or answers that there is none.
template <typename Query>
Outcome on_window(BuiltinContext& context, Query query) {
  GtkWindow* window = window_of(context);
  if (window == nullptr) return no_window();
  return query(window);
}

Outcome title(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    const char* text = gtk_window_get_title(window);
    return Json(text == nullptr ? "" : text);
  });
}

Outcome inner_size(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return size_json(width, height, scale_of(window));
  });
}

Outcome outer_size(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk == nullptr) return size_json(0, 0, 1);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return size_json(frame.width, frame.height, scale_of(window));
  });
}

Outcome inner_position(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    int x = 0, y = 0;
    if (gdk != nullptr) gdk_window_get_origin(gdk, &x, &y);
    return position_json(x, y, scale_of(window));
  });
}

Outcome outer_position(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkRectangle frame{};
    if (gdk != nullptr) gdk_window_get_frame_extents(gdk, &frame);
    return position_json(frame.x, frame.y, scale_of(window));
  });
}

Outcome scale_factor(const Invocation&, BuiltinContext& context) {
  return on_window(context,
                   [](GtkWindow* window) -> Outcome { return Json(double(scale_of(window))); });
}

Outcome is_maximized(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    return Json(bool(gtk_window_is_maximized(window)));
  });
}

Outcome is_minimized(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    return Json((state_of(window) & GDK_WINDOW_STATE_ICONIFIED) != 0);
  });
}

Outcome is_fullscreen(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    return Json((state_of(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  });
}

Outcome is_focused(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    return Json(bool(gtk_window_is_active(window)));
  });
}

Outcome is_visible(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    return Json(bool(gtk_widget_get_visible(GTK_WIDGET(window))));
  });
}

Outcome is_decorated(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    return Json(bool(gtk_window_get_decorated(window)));
  });
}

Outcome is_resizable(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    return Json(bool(gtk_window_get_resizable(window)));
  });
}

Outcome current_monitor(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk == nullptr) return Json(nullptr);
    return monitor_json(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk));
  });
}

Outcome primary_monitor(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    return monitor_json(
        gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(window))));
  });
}

Outcome available_monitors(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    Json monitors = Json::array();
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i)
      monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    return monitors;
  });
}

Outcome toggle_maximize(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
    return Json(nullptr);
  });
}

// The changing operations below are closed by the default permission set; a
// policy that opens them gets them working.
Outcome set_title(const Invocation& request, BuiltinContext& context) {
  const Json* args = json_arguments(request);
  if (args == nullptr || !args->contains("title") || !args->at("title").is_string()) {
    return base::Unexpected(std::string("missing title"));
  }
  const std::string text = args->at("title").get<std::string>();
  return on_window(context, [&](GtkWindow* window) -> Outcome {
    gtk_window_set_title(window, text.c_str());
    return Json(nullptr);
  });
}

Outcome set_size(const Invocation& request, BuiltinContext& context) {
  const Json* args = json_arguments(request);
  const auto positive = [&](const char* key) {
    return args != nullptr && args->contains(key) && args->at(key).is_number_unsigned() &&
           args->at(key).get<std::uint64_t>() > 0 && args->at(key).get<std::uint64_t>() <= 65535;
  };
  if (!positive("width") || !positive("height")) {
    return base::Unexpected(std::string("invalid size"));
  }
  const int width = args->at("width").get<int>();
  const int height = args->at("height").get<int>();
  return on_window(context, [&](GtkWindow* window) -> Outcome {
    const int scale = scale_of(window);
    gtk_window_resize(window, std::max(1, width / scale), std::max(1, height / scale));
    return Json(nullptr);
  });
}

template <void (*Action)(GtkWindow*)>
Outcome window_action(const Invocation&, BuiltinContext& context) {
  return on_window(context, [](GtkWindow* window) -> Outcome {
    Action(window);
    return Json(nullptr);
  });
}

constexpr auto kHandlers = std::to_array<BuiltinHandler>({
    {"window.title", title},
    {"window.inner_size", inner_size},
    {"window.outer_size", outer_size},
    {"window.inner_position", inner_position},
    {"window.outer_position", outer_position},
    {"window.scale_factor", scale_factor},
    {"window.is_maximized", is_maximized},
    {"window.is_minimized", is_minimized},
    {"window.is_fullscreen", is_fullscreen},
    {"window.is_focused", is_focused},
    {"window.is_visible", is_visible},
    {"window.is_decorated", is_decorated},
    {"window.is_resizable", is_resizable},
    {"window.current_monitor", current_monitor},
    {"window.primary_monitor", primary_monitor},
    {"window.available_monitors", available_monitors},
    {"window.toggle_maximize", toggle_maximize},
    {"window.set_title", set_title},
    {"window.set_size", set_size},
    {"window.maximize", window_action<gtk_window_maximize>},
    {"window.unmaximize", window_action<gtk_window_unmaximize>},
    {"window.minimize", window_action<gtk_window_iconify>},
});

}  // namespace

std::span<const BuiltinHandler> window_builtins() { return kHandlers; }

}  // namespace shell
