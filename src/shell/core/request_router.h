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

// Answers through `responder` exactly once: here, or later from a command
// body that took it. An exception from a built-in or a command becomes a
// rejection the page can read.
void route_request(Invocation& request, const AccessPolicy& policy, const BuiltinRunner& builtins,
                   const CommandHandler& commands, CommandContext& context, Responder responder);

}  // namespace shell
