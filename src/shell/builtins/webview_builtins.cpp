// webview.*: the requesting web view itself. Sizes and positions in physical
// pixels; the position is relative to its window.
#include <gtk/gtk.h>

#include <array>
#include <cmath>

#include "shell/builtins/builtin_context.h"

namespace shell {
namespace {

Outcome size(const Invocation&, BuiltinContext& context) {
  GtkWidget* widget = GTK_WIDGET(context.view);
  const int scale = gtk_widget_get_scale_factor(widget);
  return Json{{"width", gtk_widget_get_allocated_width(widget) * scale},
              {"height", gtk_widget_get_allocated_height(widget) * scale}};
}

Outcome position(const Invocation&, BuiltinContext& context) {
  GtkWidget* widget = GTK_WIDGET(context.view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  const int scale = gtk_widget_get_scale_factor(widget);
  int x = 0, y = 0;
  if (gtk_widget_is_toplevel(toplevel) && toplevel != widget) {
    gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
  }
  return Json{{"x", x * scale}, {"y", y * scale}};
}

Outcome zoom_level(const Invocation&, BuiltinContext& context) {
  return Json(webkit_web_view_get_zoom_level(context.view));
}

// The default set names the developer-tools toggle, but the shell's web views
// never enable the inspector, so there is nothing to toggle.
Outcome toggle_devtools(const Invocation&, BuiltinContext&) {
  return base::Unexpected(std::string("developer tools not supported"));
}

Outcome set_zoom_level(const Invocation& request, BuiltinContext& context) {
  const Json* args = json_arguments(request);
  if (args == nullptr || !args->contains("level") || !args->at("level").is_number()) {
    return base::Unexpected(std::string("missing zoom level"));
  }
  const double level = args->at("level").get<double>();
  if (!std::isfinite(level) || level <= 0.0 || level > 10.0) {
    return base::Unexpected(std::string("invalid zoom level"));
  }
  webkit_web_view_set_zoom_level(context.view, level);
  return Json(nullptr);
}

constexpr auto kHandlers = std::to_array<BuiltinHandler>({
    {"webview.size", size},
    {"webview.position", position},
    {"webview.zoom_level", zoom_level},
    {"webview.toggle_devtools", toggle_devtools},
    {"webview.set_zoom_level", set_zoom_level},
});

}  // namespace

std::span<const BuiltinHandler> webview_builtins() { return kHandlers; }

}  // namespace shell
