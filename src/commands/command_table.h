#pragma once
// The program's own commands: the fixed table of native commands.

#include <optional>

#include "shell/core/invocation.h"

namespace orvik::commands {

// Matches the name against the table, decodes the page arguments and runs the
// body. Nothing when the name is not in the table.
std::optional<shell::Outcome> dispatch(const shell::Invocation& request,
                                       shell::CommandContext& context);

}  // namespace orvik::commands
