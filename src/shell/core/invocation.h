#pragma once
// One request from page code as the transport hands it on, and its outcome.
// Free of GTK: command tables are tested without a display.

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "shell/core/app_handle.h"
#include "shell/core/outcome.h"
#include "shell/core/responder.h"
#include "shell/core/shared_state.h"
#include "shell/core/worker_lane.h"

namespace shell {

// A page that passes a Uint8Array or an ArrayBuffer as `args` sends raw bytes,
// from which no argument can be read.
struct RawBody {
  std::string bytes;
};

using Payload = std::variant<Json, RawBody>;

// Where the request came from, as the web engine attributed it. Never a value
// taken from page script.
struct PageOrigin {
  bool local = false;  // the shell's own local content
  std::string url;     // the calling frame's origin (remote pages), serialised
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
  // Serial worker threads for bodies that wait on a child process or a slow
  // file system, which must never hold up the main thread.
  WorkerLanes& lanes;
};

// The program's own commands. Answers through `responder` (at once, or later
// from any thread after moving it away) and returns true; returns false with
// the responder untouched when the name is not in the program's table (the
// shell then answers "Command <name> not found"). Called on the main thread,
// one request at a time, after the access policy admitted the request; the
// body may move the payload out of `request`.
using CommandHandler =
    std::function<bool(Invocation& request, CommandContext&, Responder& responder)>;

}  // namespace shell
