#include "shell/core/request_router.h"

#include <string>

namespace shell {

std::optional<std::string> policy_refusal(const Invocation& request, const AccessPolicy& policy) {
  if (policy.resolve(request.command, request.window_label, request.webview_label,
                     request.origin) != nullptr) {
    return std::nullopt;
  }
  return "Command " + request.command + " not allowed by ACL";
}

Outcome route_request(const Invocation& request, const AccessPolicy& policy,
                      const BuiltinRunner& builtins, const CommandHandler& commands,
                      CommandContext& context) {
  // The policy decides before anything else sees the request, so that a
  // refused request cannot learn whether a name exists, nor change any state.
  if (auto refusal = policy_refusal(request, policy)) return base::Unexpected(std::move(*refusal));
  if (builtins) {
    if (auto outcome = builtins(request)) return std::move(*outcome);
  }
  if (commands) {
    if (auto outcome = commands(request, context)) return std::move(*outcome);
  }
  return base::Unexpected("Command " + request.command + " not found");
}

}  // namespace shell
