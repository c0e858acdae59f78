#include "shell/browsing/desktop_handover.h"

#include <memory>

#include "shell/desktop/desktop_launch.h"
#include "shell/support/object_state.h"

namespace shell {

DesktopHandover::DesktopHandover(WebKitWebView* view) : view_(view) {
  // Before the view's own handlers, which take the presses for the page.
  g_signal_connect(view, "event", G_CALLBACK(on_event), this);
}

// The view's own handlers go with it; nothing else was connected.
DesktopHandover::~DesktopHandover() = default;

gboolean DesktopHandover::on_event(GtkWidget*, GdkEvent* event, DesktopHandover* self) {
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_TOUCH_BEGIN:
      ++self->gestures_;
      self->gesture_time_ = gdk_event_get_time(event);
      break;
    default:
      break;
  }
  return FALSE;
}

bool DesktopHandover::hand_over_on_gesture(const DesktopAddress& address) {
  if (gestures_ == 0 || handed_on_ == gestures_) {
    g_debug("not handed over, no gesture of its own: %s", address_for_log(address.uri).c_str());
    return false;
  }
  handed_on_ = gestures_;
  launch(address, gesture_time_);
  return true;
}

void DesktopHandover::hand_over(const DesktopAddress& address) {
  launch(address, GDK_CURRENT_TIME);
}

void DesktopHandover::launch(const DesktopAddress& address, guint32 event_time) {
  // A phone link goes only where the user installed a handler for it; the
  // desktop would otherwise offer to pick some program for it.
  if (address.handler == DesktopHandler::kPhone && !has_default_handler("tel")) {
    g_debug("no handler for %s", address_for_log(address.uri).c_str());
    return;
  }
  launch_default_for_uri(address.uri, GTK_WIDGET(view_), {}, event_time);
}

DesktopHandover& hand_over_to_desktop(WebKitWebView* view) {
  return own_with(view, std::make_unique<DesktopHandover>(view));
}

}  // namespace shell
