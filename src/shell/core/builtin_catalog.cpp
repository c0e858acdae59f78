#include "shell/core/builtin_catalog.h"

#include <algorithm>
#include <array>

namespace shell {
namespace {

// Queries, event traffic and the maximise toggle are open by default; every
// operation that changes a window or a web view is listed closed, so that a
// page asking for it is refused by the policy rather than told it is unknown.
constexpr auto kOperations = std::to_array<BuiltinOperation>({
    {"app.name", true},
    {"app.version", true},
    {"app.identifier", true},

    {"event.listen", true},
    {"event.unlisten", true},
    {"event.emit", true},

    {"image.new", true},
    {"image.size", true},

    {"menu.new", true},
    {"menu.append", true},

    {"path.data_dir", true},
    {"path.cache_dir", true},
    {"path.temp_dir", true},

    {"resources.close", true},

    {"tray.new", true},

    {"webview.size", true},
    {"webview.position", true},
    {"webview.zoom_level", true},
    {"webview.toggle_devtools", true},
    {"webview.set_zoom_level", false},

    {"window.title", true},
    {"window.inner_size", true},
    {"window.outer_size", true},
    {"window.inner_position", true},
    {"window.outer_position", true},
    {"window.scale_factor", true},
    {"window.is_maximized", true},
    {"window.is_minimized", true},
    {"window.is_fullscreen", true},
    {"window.is_focused", true},
    {"window.is_visible", true},
    {"window.is_decorated", true},
    {"window.is_resizable", true},
    {"window.current_monitor", true},
    {"window.primary_monitor", true},
    {"window.available_monitors", true},
    {"window.toggle_maximize", true},
    {"window.set_title", false},
    {"window.set_size", false},
    {"window.maximize", false},
    {"window.unmaximize", false},
    {"window.minimize", false},
});

}  // namespace

std::span<const BuiltinOperation> builtin_operations() { return kOperations; }

std::vector<std::string> default_builtin_permissions() {
  std::vector<std::string> names;
  for (const auto& op : kOperations) {
    if (op.in_default_set) names.emplace_back(op.name);
  }
  return names;
}

bool is_builtin_operation(std::string_view name) {
  return std::any_of(kOperations.begin(), kOperations.end(),
                     [&](const BuiltinOperation& op) { return op.name == name; });
}

}  // namespace shell
