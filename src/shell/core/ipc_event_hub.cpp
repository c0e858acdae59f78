#include "shell/core/ipc_event_hub.h"

#include <algorithm>

#include "base/ascii.h"

namespace shell {

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return base::is_ascii_alphanumeric(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

std::uint64_t EventHub::subscribe(const void* view, std::string event, std::int64_t handler,
                                  std::string origin) {
  const std::uint64_t id = next_id_++;
  subscriptions_.push_back({view, std::move(event), id, handler, std::move(origin)});
  return id;
}

bool EventHub::unsubscribe(const void* view, std::string_view event, std::uint64_t id) {
  auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) {
    return s.view == view && s.id == id && s.event == event;
  });
  if (it == subscriptions_.end()) return false;
  subscriptions_.erase(it);
  return true;
}

void EventHub::drop_view(const void* view) {
  std::erase_if(subscriptions_, [&](const Subscription& s) { return s.view == view; });
}

std::vector<EventHub::Delivery> EventHub::deliveries(std::string_view event,
                                                     std::string_view payload_json) const {
  std::vector<Delivery> out;
  for (const Subscription& s : subscriptions_) {
    if (s.event != event) continue;
    // Event names are limited to safe characters, so they need no escaping.
    std::string message = "{\"event\":\"";
    message.append(s.event).append("\",\"id\":").append(std::to_string(s.id));
    message.append(",\"payload\":").append(payload_json).append("}");
    out.push_back({s.view, s.handler, s.origin, std::move(message)});
  }
  return out;
}

}  // namespace shell
