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

base::Expected<AdmittedRequest, std::string> Admission::admit(Invocation request) {
  // Every part that the policy judges, each after its length, so that no
  // two requests share a key whatever bytes a page puts in its command.
  std::string key;
  for (const std::string* part :
       {&request.command, &request.window_label, &request.webview_label, &request.origin.url}) {
    key.append(std::to_string(part->size())).append(1, ':').append(*part);
  }
  key.append(1, request.origin.local ? 'L' : 'R');
  if (const auto known = verdicts_.find(key); known != verdicts_.end()) {
    if (known->second) return AdmittedRequest(std::move(request));
    return base::Unexpected("Command " + request.command + " not allowed by ACL");
  }
  auto verdict = shell::admit(std::move(request), policy_);
  if (verdicts_.size() >= kMaxVerdicts) verdicts_.clear();
  verdicts_.emplace(std::move(key), verdict.has_value());
  return verdict;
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
