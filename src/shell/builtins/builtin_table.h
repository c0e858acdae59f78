#pragma once
// Finds and runs the shell's built-in operation of a request's name.

#include <optional>
#include <string_view>

#include "shell/builtins/builtin_context.h"

namespace shell {

// Nothing when no built-in operation has that name.
std::optional<Outcome> run_builtin(const Invocation& request, BuiltinContext& context);

bool has_builtin_handler(std::string_view name);

}  // namespace shell
