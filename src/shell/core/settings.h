#pragma once
// The record a shell application is assembled from. Built once, read-only after.

#include <functional>
#include <optional>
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

struct Settings {
  Identity identity;
  // Embedded local content: path key ("/index.html") -> decompressed bytes.
  std::function<std::optional<std::string>(std::string_view path_key)> embedded_content;
  // The icon of windows given none of their own: an image file's bytes (PNG),
  // static program data, read by GdkPixbuf at start-up. Empty: no icon.
  std::string_view default_icon;
  AccessPolicy policy;
  bool publish_script_interface = true;
  // The gettext domain of the shell's user-visible texts: the product's package
  // name, whose catalogues the package installs. Empty: English texts.
  std::string text_domain;
};

}  // namespace shell
