#pragma once
// What the update service did, one line for every begin and every hand-off,
// in GLib's structured log (the journal where the program's standard error
// goes there, else standard error), so that a user's or an administrator's
// question "why did the update not start?" has an answer on the machine.

#include <optional>
#include <string>
#include <string_view>

#include "update/release_trust.h"

namespace orvik::update {

enum class UpdateStep { begin, install };

struct UpdateLogEntry {
  UpdateStep step = UpdateStep::begin;
  bool accepted = false;
  std::string installer;        // its path, or the page's proposed name before there is one
  std::string detail;           // why it was refused, or what was done besides
  std::optional<KeyId> key_id;  // the key a signature names
};

// The line's text, e.g. "install accepted: /tmp/orvik-update/a.deb, started,
// signed by key 14764440E8B5AA87" or "install refused: /tmp/orvik-update/a.deb:
// bad signature: signed by an unknown key (key 14764440E8B5AA87)". Control
// characters are shown as "?": a name or comment from a page cannot forge
// further lines.
std::string update_log_message(const UpdateLogEntry& entry);

// Logs the entry at message level under the update library's log domain,
// with the fields ORVIK_UPDATE_STEP ("begin", "install"),
// ORVIK_UPDATE_OUTCOME ("accepted", "refused"), ORVIK_UPDATE_INSTALLER,
// ORVIK_UPDATE_DETAIL and, for a signature, ORVIK_UPDATE_KEY_ID.
void log_update(const UpdateLogEntry& entry);

}  // namespace orvik::update
