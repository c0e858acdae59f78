#pragma once
// The program's permission manifest: an allow and a deny permission for each
// native command, named "allow-"/"deny-" and the command with hyphens for
// underscores.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::commands {

struct Permission {
  std::string identifier;
  std::vector<std::string> allows;
  std::vector<std::string> denies;
};

struct PermissionManifest {
  std::vector<Permission> permissions;
  std::optional<std::vector<std::string>> default_set;  // identifiers; none here

  const Permission* find(std::string_view identifier) const;
};

// The twelve permissions over the six native commands.
const PermissionManifest& application_permission_manifest();

// "tts_speak" -> "allow-tts-speak" (or "deny-...").
std::string permission_identifier(std::string_view prefix, std::string_view command);

}  // namespace orvik::commands
