// The settings are built on a thread of their own with an 8 MiB stack,
// whatever stack limit the program was started under.

#include "app/settings_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>

#include "app/app_settings.h"

namespace {

struct Seen {
  bool ran = false;
  bool on_main_thread = true;
  std::size_t stack_bytes = 0;
};
Seen seen;

shell::Settings probing_build() {
  seen.ran = true;
  seen.on_main_thread = ::gettid() == ::getpid();
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &seen.stack_bytes);
    pthread_attr_destroy(&attributes);
  }
  return orvik::app::build_app_settings();
}

TEST(SettingsThread, BuildsOnAThreadWithAnEightMebibyteStack) {
  auto built = orvik::app::build_settings_on_own_thread(probing_build);
  ASSERT_TRUE(built.has_value()) << built.error();
  ASSERT_TRUE(seen.ran);
  EXPECT_FALSE(seen.on_main_thread);
  EXPECT_EQ(seen.stack_bytes, std::size_t{8} * 1024 * 1024);
  // The settings come back whole.
  EXPECT_EQ(built->identity.identifier, orvik::app::build_app_settings().identity.identifier);
  EXPECT_FALSE(built->policy.allowed.empty());
}

}  // namespace
