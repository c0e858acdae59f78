// path.*: the directories the application keeps its data in.
#include <glib.h>

#include <array>

#include "shell/builtins/builtin_context.h"

namespace shell {
namespace {

Outcome directory(const std::string& path, const char* what) {
  if (path.empty()) return base::Unexpected("no " + std::string(what) + " directory");
  return Json(path);
}

Outcome data_dir(const Invocation&, BuiltinContext& context) {
  return directory(context.environment.data_dir, "data");
}

Outcome cache_dir(const Invocation&, BuiltinContext& context) {
  return directory(context.environment.data_dir, "cache");
}

Outcome temp_dir(const Invocation&, BuiltinContext&) {
  return directory(g_get_tmp_dir(), "temporary");
}

constexpr auto kHandlers = std::to_array<BuiltinHandler>({
    {"path.data_dir", data_dir},
    {"path.cache_dir", cache_dir},
    {"path.temp_dir", temp_dir},
});

}  // namespace

std::span<const BuiltinHandler> path_builtins() { return kHandlers; }

}  // namespace shell
