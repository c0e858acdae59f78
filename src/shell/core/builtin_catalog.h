#pragma once
// The names of the shell's built-in operations ("module.operation") and which
// of them each module's default permission set opens. Free of GTK: the access
// policy is built from these names without a display.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct BuiltinOperation {
  std::string_view name;  // "window.title"
  bool in_default_set;    // opened by its module's default permission set
};

// Every built-in operation, grouped by module.
std::span<const BuiltinOperation> builtin_operations();

// The shell's default permission set: the union of the nine modules' default
// sets, in catalogue order.
std::vector<std::string> default_builtin_permissions();

bool is_builtin_operation(std::string_view name);

}  // namespace shell
