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

void route_request(Invocation& request, const AccessPolicy& policy, const BuiltinRunner& builtins,
                   const CommandHandler& commands, CommandContext& context, Responder responder) {
  // The policy decides before anything else sees the request, so that a
  // refused request cannot learn whether a name exists, nor change any state.
  if (auto refusal = policy_refusal(request, policy)) {
    responder.respond(base::Unexpected(std::move(*refusal)));
    return;
  }
  const std::string command = request.command;  // a body may move the request's parts away
  answer_guarded(responder, [&]() -> Outcome {
    if (builtins) {
      if (auto outcome = builtins(request)) return std::move(*outcome);
    }
    if (commands && commands(request, context, responder)) {
      // Answered by the body, now or later; nothing is owed here any more. A
      // body that forgot to keep the responder has had it answer as dropped.
      return base::Unexpected(std::string(kUnansweredRequest));
    }
    return base::Unexpected("Command " + command + " not found");
  });
}

}  // namespace shell
