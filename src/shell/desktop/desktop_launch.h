#pragma once
// Hands addresses and files to the desktop: the user's default application for
// them, found and started by GIO (never through a shell command line), without
// waiting for it.

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace shell {

// Called on the main thread once the launch has succeeded (empty) or failed
// (the reason).
using LaunchDone = std::function<void(const std::string& error)>;

// Opens `uri` with the desktop's default handler for its scheme or content.
// `parent` (may be null) names the display and startup notification;
// `event_time` is the time of the user's act that asked for it (by default the
// event being handled), by which the desktop lets the handler take the focus.
// A failure is logged, with the address cut short.
void launch_default_for_uri(const std::string& uri, GtkWidget* parent, LaunchDone done = {},
                            guint32 event_time = GDK_CURRENT_TIME);

// Whether the desktop has a default application for addresses of `scheme`.
bool has_default_handler(const char* scheme);

// Shows `path` selected in the file manager (org.freedesktop.FileManager1
// over the session bus); where no file manager answers, opens its folder.
void show_in_folder(const std::string& path, LaunchDone done = {});

}  // namespace shell
