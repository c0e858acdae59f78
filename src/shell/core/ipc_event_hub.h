#pragma once
// Event subscriptions of the documents shown in web views, and who gets an
// emitted event. Free of GTK: a view is only a key here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/invocation.h"

namespace shell {

// Event names as pages and native code use them ("app://status-changed"):
// letters, digits, '-', '/', ':' and '_', not empty. They travel into script
// text, so nothing else is accepted.
bool is_valid_event_name(std::string_view name);

class EventHub {
 public:
  struct Delivery {
    const void* view;
    std::int64_t handler;  // the number the subscribing document gave its handler
    std::string origin;    // the origin that subscribed; delivery checks it still shows
    std::string message;   // {"event","id","payload"} as JSON text, ready for script
  };

  // Answers the subscription's id (from 1, never reused).
  std::uint64_t subscribe(const void* view, std::string event, std::int64_t handler,
                          std::string origin);
  // False when the view holds no such subscription.
  bool unsubscribe(const void* view, std::string_view event, std::uint64_t id);
  // The view shows a new document, or is gone: its subscriptions end.
  void drop_view(const void* view);

  // `payload_json` is valid JSON text; it goes out as it is, so its members
  // reach the page in the order the emitter wrote them.
  std::vector<Delivery> deliveries(std::string_view event, std::string_view payload_json) const;

 private:
  struct Subscription {
    const void* view;
    std::string event;
    std::uint64_t id;
    std::int64_t handler;
    std::string origin;
  };
  std::vector<Subscription> subscriptions_;
  std::uint64_t next_id_ = 1;
};

}  // namespace shell
