#include "shell/browsing/desktop_handover.h"

#include <memory>

#include "shell/desktop/desktop_launch.h"
#include "shell/support/object_state.h"

namespace shell {
namespace {

gboolean on_press_event(GtkWidget*, GdkEvent* event, DesktopHandover* handover) {
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN) {
    handover->count_gesture(gdk_event_get_time(event));
  }
  return FALSE;
}

}  // namespace

DesktopHandover::DesktopHandover(WebKitWebView* view) : view_(view) {
  // Before the view's own handlers, which take the presses for the page.
  for (const char* press : {"button-press-event", "key-press-event", "touch-event"}) {
    g_signal_connect(view, press, G_CALLBACK(on_press_event), this);
  }
}

void DesktopHandover::count_gesture(guint32 event_time) {
  ++gestures_;
  gesture_time_ = event_time;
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
