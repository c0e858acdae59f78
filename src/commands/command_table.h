#pragma once
// The program's own commands: the fixed table of native commands.

#include <optional>
#include <span>
#include <string_view>

#include "shell/core/invocation.h"

namespace orvik::commands {

// Matches the name against the table and hands the request, with the
// responder, to the row's worker lane, where its page arguments are decoded
// and its body runs and answers. False, with nothing taken, when the name is
// not in the table.
bool dispatch(shell::Invocation& request, shell::CommandContext& context,
              shell::Responder& responder);

// The names in the table, in table order: the one list of native commands,
// from which the permission manifest is made.
std::span<const std::string_view> command_names();

}  // namespace orvik::commands
