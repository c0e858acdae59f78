#include "update/update_log.h"

#include <glib.h>

#include <array>

namespace orvik::update {
namespace {

std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

const char* step_name(UpdateStep step) { return step == UpdateStep::begin ? "begin" : "install"; }

const char* outcome_name(bool accepted) { return accepted ? "accepted" : "refused"; }

}  // namespace

std::string update_log_message(const UpdateLogEntry& entry) {
  std::string message = std::string(step_name(entry.step)) + " " + outcome_name(entry.accepted);
  if (!entry.installer.empty()) message += ": " + printable(entry.installer);
  if (!entry.detail.empty()) message += (entry.accepted ? ", " : ": ") + printable(entry.detail);
  if (entry.key_id) {
    const std::string id = key_id_text(*entry.key_id);
    message += entry.accepted ? " by key " + id : " (key " + id + ")";
  }
  return message;
}

void log_update(const UpdateLogEntry& entry) {
  const std::string message = update_log_message(entry);
  const std::string installer = printable(entry.installer);
  const std::string detail = printable(entry.detail);
  const std::string key_id = entry.key_id ? key_id_text(*entry.key_id) : std::string();
  // PRIORITY as g_message() would set it: "notice".
  std::array<GLogField, 8> fields{{
      {"GLIB_DOMAIN", G_LOG_DOMAIN, -1},
      {"PRIORITY", "5", -1},
      {"MESSAGE", message.c_str(), -1},
      {"ORVIK_UPDATE_STEP", step_name(entry.step), -1},
      {"ORVIK_UPDATE_OUTCOME", outcome_name(entry.accepted), -1},
      {"ORVIK_UPDATE_INSTALLER", installer.c_str(), -1},
      {"ORVIK_UPDATE_DETAIL", detail.c_str(), -1},
      {"ORVIK_UPDATE_KEY_ID", key_id.c_str(), -1},
  }};
  g_log_structured_array(G_LOG_LEVEL_MESSAGE, fields.data(), entry.key_id ? 8 : 7);
}

}  // namespace orvik::update
