#pragma once
// Getting back to the main thread, the one that runs the default GLib main
// context, where everything that touches GTK, WebKit or a page must happen.

#include "shell/core/worker_lane.h"

namespace shell {

// Whether the caller is the thread that runs the default main context now.
bool on_main_thread();

// Runs `task` on the main thread: at once when the caller is that thread,
// else on a later turn of its loop. Tasks posted from other threads run in
// the order they were posted, whichever thread posted them; a task posted
// once the loop no longer runs never runs and is never destroyed.
void run_on_main_thread(Job task);

}  // namespace shell
