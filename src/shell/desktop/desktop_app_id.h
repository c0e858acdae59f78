#pragma once
// The name by which a desktop ties a window to the application's desktop entry.

#include <gtk/gtk.h>

#include <string_view>

namespace shell {

// Under Wayland, gives `window` the app id `app_id` each time it is mapped:
// docks and the activities overview look the desktop entry up by it. GTK would
// send the program's file name, and the toolkit's application object has no
// id to send instead (no single-instance rule applies). Under X11 the window
// class does this job and stays as the toolkit sets it.
void use_desktop_app_id(GtkWindow* window, std::string_view app_id);

}  // namespace shell
