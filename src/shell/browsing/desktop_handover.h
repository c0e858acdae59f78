#pragma once
// The one way a web view's pages reach the desktop's handlers (the default
// browser, mail client or phone application), for links, new windows and the
// context menu. A page may ask as often as it likes, but a user's gesture (a
// press of a button, a key or a touch that the view received) hands over at
// most one address: one click whose handler calls window.open twenty times
// starts the browser once.

#include <webkit2/webkit2.h>

#include <cstdint>

#include "shell/core/external_address.h"

namespace shell {

class DesktopHandover {
 public:
  // Counts the view's gestures; its handlers go with the view, which owns
  // the hand-over (hand_over_to_desktop).
  explicit DesktopHandover(WebKitWebView* view);
  DesktopHandover(const DesktopHandover&) = delete;
  DesktopHandover& operator=(const DesktopHandover&) = delete;

  // For a page's request that the engine counts as the user's: hands
  // `address` over on the latest gesture that has not handed one over yet;
  // answers whether it did.
  bool hand_over_on_gesture(const DesktopAddress& address);

  // For the user's own choice (a menu item): hands `address` over.
  void hand_over(const DesktopAddress& address);

  // A press that the view received, at the event's time.
  void count_gesture(guint32 event_time);

 private:
  void launch(const DesktopAddress& address, guint32 event_time);

  WebKitWebView* view_;
  std::uint64_t gestures_ = 0;   // presses the view received
  std::uint64_t handed_on_ = 0;  // the gesture the last hand-over used
  guint32 gesture_time_ = GDK_CURRENT_TIME;
};

// The view's hand-over, tied to its life.
DesktopHandover& hand_over_to_desktop(WebKitWebView* view);

}  // namespace shell
