// Placeholder until the command layer lands.
#include "commands/capability.h"
#include "commands/command_table.h"

namespace orvik::commands {
std::optional<shell::Outcome> dispatch(const shell::Invocation&, shell::CommandContext&) {
  return std::nullopt;
}
shell::AccessPolicy build_access_policy(std::string_view, std::string_view) { return {}; }
}  // namespace orvik::commands
