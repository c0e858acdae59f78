#pragma once
// One request from page code as the transport hands it on, and its outcome.
// Free of GTK: command tables are tested without a display.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "base/expected.h"
#include "shell/core/app_handle.h"
#include "shell/core/shared_state.h"

namespace shell {

using Json = nlohmann::json;

// A page that passes a Uint8Array or an ArrayBuffer as `args` sends raw bytes,
// from which no argument can be read.
struct RawBody {
  std::string bytes;
};

using Payload = std::variant<Json, RawBody>;

// Success: the JSON value the page's promise fulfils with. Error: the string
// its promise rejects with (the string itself, not an Error object).
using Outcome = base::Expected<Json, std::string>;

// Where the request came from, as the web engine attributed it. Never a value
// taken from page script.
struct PageOrigin {
  bool local = false;   // the shell's own local content
  std::string url;      // the calling frame's origin (remote pages), serialised
};

struct Invocation {
  std::string command;
  Payload payload;
  std::string window_label;
  std::string webview_label;
  PageOrigin origin;
};

// What the shell hands a command body besides its page arguments.
struct CommandContext {
  SharedState& state;
  std::shared_ptr<AppHandle> app;
};

// The program's own commands. Answers the outcome, or nothing when the name is
// not in the program's table (the shell then answers "Command <name> not found").
// Called on the main thread, one request at a time, after the access policy
// admitted the request.
using CommandHandler = std::function<std::optional<Outcome>(const Invocation&, CommandContext&)>;

}  // namespace shell
