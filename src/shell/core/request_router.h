#pragma once
// The order in which one request is handled once the transport knows who sent
// it: the access policy first, then the shell's built-in operations, then the
// program's own commands. Free of GTK, so the order is tested without a display.

#include <functional>
#include <optional>
#include <string>

#include "shell/core/access_policy.h"
#include "shell/core/invocation.h"

namespace shell {

// Runs the built-in operation of that name; nothing when no built-in has it.
using BuiltinRunner = std::function<std::optional<Outcome>(const Invocation&)>;

// The access policy's verdict on a request: nothing when a grant admits it,
// else the refusal the page receives.
std::optional<std::string> policy_refusal(const Invocation& request, const AccessPolicy& policy);

Outcome route_request(const Invocation& request, const AccessPolicy& policy,
                      const BuiltinRunner& builtins, const CommandHandler& commands,
                      CommandContext& context);

}  // namespace shell
