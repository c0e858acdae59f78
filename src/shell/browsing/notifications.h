#pragma once
// The pages' desktop notifications, shown by the desktop's notification
// service (org.freedesktop.Notifications) as the application's own: under its
// name, its desktop entry and its icon, so that the desktop files them with
// the application. The engine would send them under a name made up from the
// program's, and GNotification needs an application id registered on the
// bus, which this application has none of (every start is an independent
// instance). A click on a notification brings its window forward and reaches
// the page's onclick; a notification the page closes is closed at the
// service, and one the user closes there is closed for the page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace shell {

// Whom the notifications are from.
struct NotificationSender {
  std::string app_name;       // the application's name, as the desktop shows it
  std::string desktop_entry;  // its desktop entry's name, without ".desktop"
  std::string icon;           // its icon's name in the desktop's icon theme; empty: none
};

struct NotificationService;

class DesktopNotifications {
 public:
  // Reaches the session bus with the first notification, without waiting for it.
  explicit DesktopNotifications(NotificationSender sender);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Shows the notifications of `view`; a click on one brings `window`, the
  // view's window, forward.
  void serve(WebKitWebView* view, GtkWindow* window);

 private:
  std::shared_ptr<NotificationService> service_;
};

}  // namespace shell
