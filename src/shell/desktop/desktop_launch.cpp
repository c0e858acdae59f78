/*
 * Opens addresses in the desktop's default application and shows files in the file manager,
 * without blocking the caller. Showing a file goes from the session bus to a ShowItems call, and a
 * failure at any stage falls back to opening the parent folder through the ordinary launch. Each
 * request is a heap object handed from callback to callback, with one owner at a time. The
 * caller's callback gets an empty string on success and an error text otherwise.
 */
#include "shell/desktop/desktop_launch.h"

#include <gio/gio.h>

#include <memory>
#include <utility>

#include "shell/core/external_address.h"

namespace shell {
namespace {

constexpr int kFileManagerTimeoutMs = 5000;

GAppLaunchContext* new_launch_context(GtkWidget* parent, guint32 event_time) {
  GdkDisplay* display = parent ? gtk_widget_get_display(parent) : gdk_display_get_default();
  // Without a display the launch goes ahead with no context, which GIO accepts.
  if (display == nullptr) return nullptr;
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(display);
  // The time of the user's action lets the window manager judge whether the new window may take
  // the focus. GDK_CURRENT_TIME means the caller gave none, so the event being handled supplies
  // it.
  gdk_app_launch_context_set_timestamp(
      context, event_time != GDK_CURRENT_TIME ? event_time : gtk_get_current_event_time());
  return G_APP_LAUNCH_CONTEXT(context);
}

void finish(const LaunchDone& done, const std::string& error) {
  if (done) done(error);
}

struct Launch {
  std::string uri;
  LaunchDone done;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  // Takes back the object that launch_default_for_uri allocated, so both ways out free it.
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    finish(launch->done, "");
    return;
  }
  g_message("cannot open %s: %s", address_for_log(launch->uri).c_str(), error->message);
  finish(launch->done, error->message);
}

// The widget that asked may be gone when the bus answers; the fallback then
// launches on the default display.
struct ShowRequest {
  std::string path;
  LaunchDone done;
};

void open_folder_of(std::unique_ptr<ShowRequest> request) {
  g_autoptr(GFile) file = g_file_new_for_path(request->path.c_str());
  g_autoptr(GFile) folder = g_file_get_parent(file);
  // The root directory has no parent.
  if (folder == nullptr) {
    finish(request->done, "no folder");
    return;
  }
  g_autofree char* uri = g_file_get_uri(folder);
  launch_default_for_uri(uri, nullptr, std::move(request->done));
}

void on_shown(GObject* connection, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
  // A time-out or an error reply also ends here, so a slow file manager may still show the file
  // after the folder has been opened.
  if (reply == nullptr) {
    open_folder_of(std::move(request));  // no file manager on the bus
    return;
  }
  finish(request->done, "");
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    open_folder_of(std::move(request));
    return;
  }
  g_autofree char* uri = g_filename_to_uri(request->path.c_str(), nullptr, nullptr);
  // The conversion fails for a relative path, for one; the fallback can still resolve that against
  // the working directory.
  if (uri == nullptr) {
    open_folder_of(std::move(request));
    return;
  }
  const char* uris[] = {uri, nullptr};
  // "^as" copies the strings into the message, so `uri` may be freed on return. The release passes
  // the request to on_shown, which must run for it to be freed.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kFileManagerTimeoutMs, nullptr, on_shown, request.release());
}

}  // namespace

void launch_default_for_uri(const std::string& uri, GtkWidget* parent, LaunchDone done,
                            guint32 event_time) {
  g_autoptr(GAppLaunchContext) context = new_launch_context(parent, event_time);
  g_app_info_launch_default_for_uri_async(uri.c_str(), context, nullptr, on_launched,
                                          new Launch{uri, std::move(done)});
}

bool has_default_handler(const char* scheme) {
  g_autoptr(GAppInfo) handler = g_app_info_get_default_for_uri_scheme(scheme);
  return handler != nullptr;
}

}  // namespace shell

namespace shell {

// Returns before the bus is reached; the outcome arrives later through the main loop.
void show_in_folder(const std::string& path, LaunchDone done) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new ShowRequest{path, std::move(done)});
}

}  // namespace shell
