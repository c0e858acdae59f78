#pragma once
// The program's permission manifest: an allow and a deny permission for each
// native command of the command table, named "allow-"/"deny-" and the command
// with hyphens for underscores.

#include <string>
#include <string_view>
#include <vector>

namespace orvik::commands {

struct Permission {
  enum class Effect { kAllow, kDeny };
  std::string identifier;
  Effect effect = Effect::kAllow;
  std::string command;  // each permission names exactly one
};

struct PermissionManifest {
  std::vector<Permission> permissions;  // allows, then denies, by command name
};

const PermissionManifest& application_permission_manifest();

// "tts_speak" -> "allow-tts-speak" (or "deny-...").
std::string permission_identifier(std::string_view prefix, std::string_view command);

}  // namespace orvik::commands
