/*
 * Joins several deciders into one "decide-policy" handler, so that the vector, not the order of
 * signal connections, settles who is asked first.
 */
#include "shell/policy_decisions.h"

#include <memory>
#include <utility>

#include "shell/support/object_state.h"

namespace shell {
namespace {

struct PolicyParts {
  std::vector<PolicyDecider> in_order;
};

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, PolicyParts* parts) {
  for (const PolicyDecider& part : parts->in_order) {
    if (part(view, decision, type)) return TRUE;
  }
  return FALSE;
}

}  // namespace

void take_policy_decisions(WebKitWebView* view, std::vector<PolicyDecider> parts) {
  // The handler receives only this object's address, so the view takes ownership before the signal
  // is connected.
  auto& state = own_with(view, std::make_unique<PolicyParts>(PolicyParts{std::move(parts)}));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
}

}  // namespace shell
