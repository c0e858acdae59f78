#pragma once
// The program's own commands: the fixed table of native commands.

#include <optional>
#include <span>
#include <string_view>

#include "shell/core/invocation.h"

namespace orvik::commands {

// Matches the name against the table, decodes the page arguments and runs the
// body. Nothing when the name is not in the table.
std::optional<shell::Outcome> dispatch(const shell::Invocation& request,
                                       shell::CommandContext& context);

// The names in the table, in table order: the one list of native commands,
// from which the permission manifest is made.
std::span<const std::string_view> command_names();

}  // namespace orvik::commands
