/*
 * Derives the permission list from the command table once, on first use, and shares that one
 * constant manifest with every caller.
 */
#include "commands/permission_manifest.h"

#include <algorithm>

#include "commands/command_table.h"

namespace orvik::commands {
namespace {

PermissionManifest build_manifest() {
  const auto table = command_names();
  std::vector<std::string_view> commands(table.begin(), table.end());
  // Sorts a copy, since the table's own order must stay as it is; both the allow and the deny half
  // follow this order.
  std::sort(commands.begin(), commands.end());
  PermissionManifest manifest;
  for (auto [prefix, effect] : {std::pair{"allow", Permission::Effect::kAllow},
                                std::pair{"deny", Permission::Effect::kDeny}}) {
    for (std::string_view command : commands) {
      manifest.permissions.push_back(
          {permission_identifier(prefix, command), effect, std::string(command)});
    }
  }
  return manifest;
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string identifier = std::string(prefix) + "-" + std::string(command);
  // Starts after the prefix, so only underscores in the command change and the prefix is kept as
  // given.
  std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(),
               '_', '-');
  return identifier;
}

const PermissionManifest& application_permission_manifest() {
  static const PermissionManifest manifest = build_manifest();
  return manifest;
}

}  // namespace orvik::commands
