#include "commands/capability.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "commands/permission_manifest.h"
#include "shell/core/builtin_catalog.h"

namespace orvik::commands {
namespace {

constexpr std::string_view kPanelHost = "panel.orvik.test";
constexpr std::string_view kDomain = "orvik.test";

TEST(Capability, PageUrlsAndWindows) {
  const shell::AccessPolicy policy = build_access_policy(kPanelHost, kDomain);
  struct Case {
    const char* page;  // "local" for the shell's own content
    const char* window;
    bool allowed;
  };
  const Case cases[] = {
      {"https://panel.orvik.test", "main", true},
      {"https://panel.orvik.test/app/pexa-web?standalone=1", "main", true},
      {"https://panel.orvik.test/any/where?q=1#frag", "main", true},
      {"https://panel.orvik.test:443/", "main", true},
      {"https://PANEL.orvik.test/", "main", true},
      {"https://a.orvik.test/", "main", true},
      {"https://a.b.orvik.test/x", "main", true},
      {"local", "main", true},
      {"https://panel.orvik.test:8443/", "main", false},
      {"http://panel.orvik.test/", "main", false},
      {"http://panel.orvik.test:443/", "main", false},
      {"https://orvik.test/", "main", false},
      {"https://evilorvik.test/", "main", false},
      {"https://orvik.test.evil.example/", "main", false},
      {"https://panel.orvik.test.evil.example/", "main", false},
      {"https://localhost/", "main", false},
      {"https://127.0.0.1/", "main", false},
      {"wss://panel.orvik.test/", "main", false},
      {"https://panel.orvik.test/", "main2", false},
      {"https://panel.orvik.test/", "Main", false},
      {"https://panel.orvik.test/", "", false},
      {"local", "other", false},
  };
  for (const char* command : {"tts_speak", "orvik_update_install", "app.name", "event.listen"}) {
    for (const Case& c : cases) {
      const bool local = std::string_view(c.page) == "local";
      const shell::PageOrigin origin{.local = local, .url = local ? "shell://localhost" : c.page};
      EXPECT_EQ(policy.resolve(command, c.window, "main", origin) != nullptr, c.allowed)
          << command << " from " << c.page << " in " << c.window;
    }
  }
}

TEST(Capability, CompiledForm) {
  const shell::AccessPolicy policy = build_access_policy(kPanelHost, kDomain);
  EXPECT_TRUE(policy.denied.empty());
  const auto builtins = shell::default_builtin_permissions();
  EXPECT_EQ(policy.allowed.size(), 6 + builtins.size());
  for (const char* name : {"tts_available", "tts_speak", "tts_stop", "orvik_update_begin",
                           "orvik_update_chunk", "orvik_update_install"}) {
    EXPECT_TRUE(policy.allowed.contains(name)) << name;
  }
  for (const std::string& name : builtins) EXPECT_TRUE(policy.allowed.contains(name)) << name;
  for (const char* closed : {"window.set_title", "window.set_size", "Command", "tts_speak "}) {
    EXPECT_FALSE(policy.allowed.contains(closed)) << closed;
  }

  for (const auto& [name, grants] : policy.allowed) {
    ASSERT_EQ(grants.size(), 3u) << name;
    EXPECT_EQ(grants[0].context, shell::Grant::Context::kLocal);
    EXPECT_FALSE(grants[0].remote.has_value());
    ASSERT_TRUE(grants[1].remote.has_value());
    ASSERT_TRUE(grants[2].remote.has_value());
    EXPECT_EQ(grants[1].remote->hostname(), "panel.orvik.test");
    EXPECT_EQ(grants[2].remote->hostname(), "*.orvik.test");
    for (const shell::Grant& grant : grants) {
      EXPECT_EQ(grant.windows, std::vector<std::string>{"main"});
      EXPECT_TRUE(grant.webviews.empty());
      EXPECT_FALSE(grant.scope.has_value());
    }
    for (const shell::Grant* remote : {&grants[1], &grants[2]}) {
      EXPECT_EQ(remote->context, shell::Grant::Context::kRemote);
      EXPECT_EQ(remote->remote->protocol(), "https");
      EXPECT_EQ(remote->remote->port(), "");
      EXPECT_EQ(remote->remote->pathname(), "*");
      EXPECT_EQ(remote->remote->search(), "*");
      EXPECT_EQ(remote->remote->hash(), "*");
    }
  }
}

TEST(Capability, PermissionManifest) {
  const PermissionManifest& manifest = application_permission_manifest();
  EXPECT_FALSE(manifest.default_set.has_value());
  ASSERT_EQ(manifest.permissions.size(), 12u);
  const Permission* allow = manifest.find("allow-orvik-update-chunk");
  ASSERT_NE(allow, nullptr);
  EXPECT_EQ(allow->allows, std::vector<std::string>{"orvik_update_chunk"});
  EXPECT_TRUE(allow->denies.empty());
  const Permission* deny = manifest.find("deny-tts-speak");
  ASSERT_NE(deny, nullptr);
  EXPECT_TRUE(deny->allows.empty());
  EXPECT_EQ(deny->denies, std::vector<std::string>{"tts_speak"});
  EXPECT_EQ(manifest.find("allow-tts_speak"), nullptr);
}

}  // namespace
}  // namespace orvik::commands
