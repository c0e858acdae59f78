#pragma once
// The record a shell application is assembled from. Built once, read-only after.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/access_policy.h"
#include "shell/core/load_failure_kind.h"

namespace shell {

// What app.name, app.version and app.identifier answer.
struct Identity {
  std::string name;
  std::string version;     // semantic version text
  std::string identifier;  // reverse-domain id; names the default web-view data directory
};

// Which permissions the pages that the access policy trusts may ask the user
// for; every other permission request, and every request of any other page,
// is refused without asking.
struct PermissionSettings {
  bool notifications = true;  // desktop notifications (the web Notifications API)
};

// How long a load that the shell itself started (a window's first page, or
// one started from the shell's page: its retries and buttons) may go without
// the server's answer before it counts as timed out: a server that takes the
// connection and then says nothing would leave the window blank for ever.
inline constexpr std::chrono::milliseconds kLoadAnswerLimit{30'000};

// The shell's own page for a page that could not be loaded.
struct LoadFailurePage {
  std::string title;  // the product's title, the page's heading; empty: the identity's name
  // The one sentence saying what went wrong, in the user's language; unset:
  // the shell's own words.
  std::function<std::string(LoadFailureKind)> sentence;
  // kLoadAnswerLimit; a product keeps it, builds for the shell's tests shorten it.
  std::chrono::milliseconds answer_limit = kLoadAnswerLimit;
};

// An image as 8-bit RGBA pixels, rows top to bottom with no padding: static
// program data, so that start-up needs no image decoder.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::string_view rgba;  // width * height * 4 bytes
};

struct Settings {
  Identity identity;
  // Embedded local content: path key ("/index.html") -> decompressed bytes.
  std::function<std::optional<std::string>(std::string_view path_key)> embedded_content;
  // The icon of windows given none of their own. Empty: no icon.
  IconPixels default_icon;
  // The application's icon in the desktop's icon theme (its desktop entry's
  // Icon), which its notifications carry. Empty: none.
  std::string icon_name;
  AccessPolicy policy;
  bool publish_script_interface = true;
  // The gettext domain of the shell's user-visible texts: the product's package
  // name, whose catalogues the package installs. Empty: English texts.
  std::string text_domain;
  LoadFailurePage load_failure;
  PermissionSettings permissions;
  // Text fields are spell-checked in the languages of the user's locale and
  // in these ("fa_IR", "en_US"), each where a dictionary is installed.
  std::vector<std::string> spelling_languages;
  // The web inspector and the pages' console on standard error, for the
  // people who write the pages; never in a release.
  bool developer_tools = false;
};

}  // namespace shell
