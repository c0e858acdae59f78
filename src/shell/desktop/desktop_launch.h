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
// `parent` (may be null) names the display and startup notification.
void launch_default_for_uri(const std::string& uri, GtkWidget* parent, LaunchDone done = {});

// Shows `path` selected in the file manager (org.freedesktop.FileManager1
// over the session bus); where no file manager answers, opens its folder.
void show_in_folder(const std::string& path, LaunchDone done = {});

}  // namespace shell
