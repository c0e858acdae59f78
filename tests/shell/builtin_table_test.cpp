#include "shell/builtins/builtin_table.h"

#include <gtest/gtest.h>

#include "shell/core/builtin_catalog.h"

namespace shell {
namespace {

// The policy is built from the catalogue and requests run from the handler
// table; a name in one and not the other would be opened but answer
// "not found", or run without ever being named to the policy.
TEST(BuiltinTable, CatalogueAndHandlersNameTheSameOperations) {
  for (const BuiltinOperation& op : builtin_operations()) {
    EXPECT_TRUE(has_builtin_handler(op.name)) << op.name;
  }
  for (auto module : {app_builtins(), event_builtins(), path_builtins(), unsupported_builtins(),
                      webview_builtins(), window_builtins()}) {
    for (const BuiltinHandler& handler : module) {
      EXPECT_TRUE(is_builtin_operation(handler.name)) << handler.name;
    }
  }
}

TEST(BuiltinTable, DefaultSetKeepsChangingOperationsClosed) {
  const auto names = default_builtin_permissions();
  for (const char* open :
       {"app.name", "app.version", "app.identifier", "event.listen", "event.unlisten", "event.emit",
        "window.toggle_maximize", "path.data_dir", "window.is_maximized"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), open), names.end()) << open;
  }
  for (const BuiltinOperation& op : builtin_operations()) {
    const bool changes = op.name.find(".set_") != std::string_view::npos ||
                         op.name == "window.maximize" || op.name == "window.unmaximize" ||
                         op.name == "window.minimize";
    if (changes) {
      EXPECT_FALSE(op.in_default_set) << op.name;
    }
  }
}

}  // namespace
}  // namespace shell
