#pragma once
// The program's access policy: which pages and windows may send which requests.

#include <string_view>

#include "shell/core/access_policy.h"

namespace orvik::commands {

shell::AccessPolicy build_access_policy(std::string_view panel_host,
                                        std::string_view product_domain);

}  // namespace orvik::commands
