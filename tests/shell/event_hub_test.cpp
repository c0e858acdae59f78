/*
 * Checks that an event reaches just the subscriptions made under its name, and that a subscription
 * lasts until its own view ends it or that view is dropped. The hub hands back a list of view,
 * handler, origin and message, and the caller does the sending, so no web view is needed here: the
 * address of a local int serves as the view.
 */
#include <gtest/gtest.h>

#include "shell/core/ipc_event_hub.h"

namespace shell {
namespace {

TEST(EventHub, DeliversToSubscribersOfTheEventUntilTheyEnd) {
  EventHub hub;
  int view_a = 0, view_b = 0;
  const auto first =
      hub.subscribe(&view_a, "orvik://update-progress", 7, "https://panel.orvik.test");
  const auto second = hub.subscribe(&view_b, "orvik://update-progress", 1, "shell://localhost");
  // Same view, other event: it must stay out of the deliveries checked first, and outlive both the
  // end of first and the drop of view B.
  hub.subscribe(&view_a, "other", 8, "https://panel.orvik.test");
  EXPECT_NE(first, second);

  const std::string payload = R"({"received":5,"total":10,"percent":50})";
  auto out = hub.deliveries("orvik://update-progress", payload);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].view, &view_a);
  EXPECT_EQ(out[0].handler, 7);
  EXPECT_EQ(out[0].origin, "https://panel.orvik.test");
  // The payload's members keep the emitter's order.
  EXPECT_EQ(out[0].message, R"({"event":"orvik://update-progress","id":)" + std::to_string(first) +
                                R"(,"payload":{"received":5,"total":10,"percent":50}})");

  // Another view cannot end a subscription, nor a wrong event name.
  EXPECT_FALSE(hub.unsubscribe(&view_b, "orvik://update-progress", first));
  EXPECT_FALSE(hub.unsubscribe(&view_a, "other", first));
  EXPECT_TRUE(hub.unsubscribe(&view_a, "orvik://update-progress", first));
  EXPECT_FALSE(hub.unsubscribe(&view_a, "orvik://update-progress", first));
  ASSERT_EQ(hub.deliveries("orvik://update-progress", payload).size(), 1u);

  // A new document in view B ends everything it subscribed to.
  hub.drop_view(&view_b);
  EXPECT_TRUE(hub.deliveries("orvik://update-progress", payload).empty());
  EXPECT_EQ(hub.deliveries("other", "null").size(), 1u);
  EXPECT_GT(hub.subscribe(&view_b, "x", 1, "o"), second);  // ids are never reused
}

TEST(EventHub, EventNamesAreLimitedToSafeCharacters) {
  for (const char* good : {"orvik://update-progress", "a", "A_b-9/c:d"}) {
    EXPECT_TRUE(is_valid_event_name(good)) << good;
  }
  // The dot is refused here too, although command names such as event.listen contain one.
  for (const char* bad : {"", "a b", "a\"b", "a'b", "a);alert(1", "é", "a.b"}) {
    EXPECT_FALSE(is_valid_event_name(bad)) << bad;
  }
}

}  // namespace
}  // namespace shell
