#pragma once
// What a built-in operation works on: the web view that carried the request
// (and through it its window), the shell's configuration and its events.

#include <webkit2/webkit2.h>

#include <functional>
#include <span>
#include <string_view>

#include "shell/core/invocation.h"
#include "shell/core/ipc_event_hub.h"

namespace shell {

struct IpcConfig;

struct BuiltinContext {
  WebKitWebView* view;
  const IpcConfig& config;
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
