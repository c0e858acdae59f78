// Placeholder until the access-policy engine lands: refuses everything.
#include "shell/access_policy.h"

namespace shell {
const Grant* AccessPolicy::resolve(std::string_view, std::string_view, std::string_view,
                                   const PageOrigin&) const {
  return nullptr;
}
}  // namespace shell
