#pragma once
// The record a shell application is assembled from. Built once, read-only after.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/access_policy.h"

namespace shell {

// What app.name, app.version and app.identifier answer.
struct Identity {
  std::string name;
  std::string version;     // semantic version text
  std::string identifier;  // reverse-domain id; names the default web-view data directory
};

struct Icon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

struct Settings {
  Identity identity;
  // Embedded local content: path key ("/index.html") -> decompressed bytes.
  std::function<std::optional<std::string>(std::string_view path_key)> embedded_content;
  Icon default_icon;
  AccessPolicy policy;
  bool publish_script_interface = true;
  // The gettext domain of the shell's user-visible texts: the product's package
  // name, whose catalogues the package installs. Empty: English texts.
  std::string text_domain;
};

}  // namespace shell
