#include "commands/permission_manifest.h"

#include <algorithm>
#include <array>

namespace orvik::commands {
namespace {

constexpr std::array<std::string_view, 6> kNativeCommands = {
    "orvik_update_begin", "orvik_update_chunk", "orvik_update_install",
    "tts_available",      "tts_speak",          "tts_stop",
};

PermissionManifest build_manifest() {
  PermissionManifest manifest;
  for (std::string_view command : kNativeCommands) {
    manifest.permissions.push_back({permission_identifier("allow", command), {std::string(command)}, {}});
  }
  for (std::string_view command : kNativeCommands) {
    manifest.permissions.push_back({permission_identifier("deny", command), {}, {std::string(command)}});
  }
  return manifest;
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string identifier = std::string(prefix) + "-" + std::string(command);
  std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(),
               '_', '-');
  return identifier;
}

const Permission* PermissionManifest::find(std::string_view identifier) const {
  auto it = std::find_if(permissions.begin(), permissions.end(),
                         [&](const Permission& p) { return p.identifier == identifier; });
  return it == permissions.end() ? nullptr : &*it;
}

const PermissionManifest& application_permission_manifest() {
  static const PermissionManifest manifest = build_manifest();
  return manifest;
}

}  // namespace orvik::commands
