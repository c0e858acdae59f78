#pragma once
// What a built-in operation works on: the web view that carried the request
// (and through it its window), the application's identity and folders, and
// the shell's events.

#include <webkit2/webkit2.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "shell/core/invocation.h"
#include "shell/core/ipc_event_hub.h"
#include "shell/core/settings.h"

namespace shell {

// What the application tells its built-ins about itself.
struct BuiltinEnvironment {
  const Identity* identity = nullptr;  // for app.name and friends
  // The web view's data directory, which holds its caches too: the answer to
  // both the data and the cache query.
  std::string data_dir;
};

struct BuiltinContext {
  WebKitWebView* view;
  const BuiltinEnvironment& environment;
  EventHub& events;
  // Sends an event to every document that listens for it.
  std::function<void(std::string_view event, const Json& payload)> broadcast;
};

using BuiltinBody = Outcome (*)(const Invocation&, BuiltinContext&);

struct BuiltinHandler {
  std::string_view name;
  BuiltinBody body;
};

// The request's JSON object of arguments; nullptr for a raw byte body or a
// payload that is no object.
inline const Json* json_arguments(const Invocation& request) {
  const auto* json = std::get_if<Json>(&request.payload);
  return json != nullptr && json->is_object() ? json : nullptr;
}

// Each module's operations.
std::span<const BuiltinHandler> app_builtins();
std::span<const BuiltinHandler> event_builtins();
std::span<const BuiltinHandler> path_builtins();
std::span<const BuiltinHandler> unsupported_builtins();  // image, menu, resources, tray
std::span<const BuiltinHandler> webview_builtins();
std::span<const BuiltinHandler> window_builtins();

}  // namespace shell
