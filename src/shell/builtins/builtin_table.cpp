#include "shell/builtins/builtin_table.h"

#include <array>

namespace shell {
namespace {

const BuiltinHandler* find_handler(std::string_view name) {
  static const std::array<std::span<const BuiltinHandler>, 6> kModules = {
      app_builtins(),         event_builtins(),   path_builtins(),
      unsupported_builtins(), webview_builtins(), window_builtins(),
  };
  for (auto module : kModules) {
    for (const BuiltinHandler& handler : module) {
      if (handler.name == name) return &handler;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<Outcome> run_builtin(const Invocation& request, BuiltinContext& context) {
  const BuiltinHandler* handler = find_handler(request.command);
  if (handler == nullptr) return std::nullopt;
  return handler->body(request, context);
}

bool has_builtin_handler(std::string_view name) { return find_handler(name) != nullptr; }

}  // namespace shell
