#pragma once
// The order in which one request is handled once the transport knows who sent
// it: the access policy first, then the shell's built-in operations, then the
// program's own commands. Free of GTK, so the order is tested without a display.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/expected.h"
#include "shell/core/access_policy.h"
#include "shell/core/invocation.h"

namespace shell {

// Runs the built-in operation of that name; nothing when no built-in has it.
using BuiltinRunner = std::function<std::optional<Outcome>(const Invocation&)>;

// A request that the access policy has admitted. Only admit() makes one, so
// the router sees no request that did not pass the policy, and the policy is
// asked once a request.
class AdmittedRequest {
 public:
  const Invocation& request() const { return request_; }

  // The payload is read only once the request is admitted: a refused page
  // gets the same answer whatever it sends. Who sent it and what it asks
  // for stay as the policy judged them.
  void set_payload(Payload payload) { request_.payload = std::move(payload); }

 private:
  friend base::Expected<AdmittedRequest, std::string> admit(Invocation request,
                                                            const AccessPolicy& policy);
  friend class Admission;
  friend void route_request(AdmittedRequest admitted, const BuiltinRunner& builtins,
                            const CommandHandler& commands, CommandContext& context,
                            Responder responder);
  explicit AdmittedRequest(Invocation request) : request_(std::move(request)) {}

  Invocation request_;
};

// The access policy's verdict: the admitted request when a grant admits it,
// else the refusal the page receives ("Command <name> not allowed by ACL").
base::Expected<AdmittedRequest, std::string> admit(Invocation request, const AccessPolicy& policy);

// admit() for one application's requests, its verdicts remembered: the policy
// is fixed once the application is built, so a caller that asks again for a
// command gets the verdict it got before without the policy's pattern
// matching, which parses the caller's origin each time.
class Admission {
 public:
  explicit Admission(const AccessPolicy& policy) : policy_(policy) {}

  base::Expected<AdmittedRequest, std::string> admit(Invocation request);

 private:
  // A page that asks for ever new names cannot grow it without bound.
  static constexpr std::size_t kMaxVerdicts = 1024;

  const AccessPolicy& policy_;
  std::unordered_map<std::string, bool> verdicts_;  // by command, labels and origin
};

// Answers through `responder` exactly once: here, or later from a command
// body that took it. An exception from a built-in or a command becomes a
// rejection the page can read.
void route_request(AdmittedRequest admitted, const BuiltinRunner& builtins,
                   const CommandHandler& commands, CommandContext& context, Responder responder);

}  // namespace shell
