#include "shell/core/request_router.h"

#include <string>

namespace shell {

base::Expected<AdmittedRequest, std::string> admit(Invocation request, const AccessPolicy& policy) {
  // The policy decides before anything else sees the request, so that a
  // refused request cannot learn whether a name exists, nor change any state.
  if (policy.resolve(request.command, request.window_label, request.webview_label,
                     request.origin) == nullptr) {
    return base::Unexpected("Command " + request.command + " not allowed by ACL");
  }
  return AdmittedRequest(std::move(request));
}

void route_request(AdmittedRequest admitted, const BuiltinRunner& builtins,
                   const CommandHandler& commands, CommandContext& context, Responder responder) {
  Invocation& request = admitted.request_;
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
