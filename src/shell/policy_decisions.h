#pragma once
// One handler for all of a web view's policy decisions: it asks the parts in
// the order given, and the first that takes a decision ends it; one that no
// part takes is the engine's to make.

#include <webkit2/webkit2.h>

#include <vector>

#include "shell/support/policy_decider.h"

namespace shell {

void take_policy_decisions(WebKitWebView* view, std::vector<PolicyDecider> parts);

}  // namespace shell
