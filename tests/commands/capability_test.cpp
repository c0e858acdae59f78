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

TEST(Capability, PermissionManifestHasAnAllowAndADenyForEveryCommand) {
  // Made from the command table: a command added there gets both, under
  // these identifiers.
  using Effect = Permission::Effect;
  struct Expected {
    const char* identifier;
    Effect effect;
    const char* command;
  };
  const Expected expected[] = {
      {"allow-orvik-update-begin", Effect::kAllow, "orvik_update_begin"},
      {"allow-orvik-update-chunk", Effect::kAllow, "orvik_update_chunk"},
      {"allow-orvik-update-install", Effect::kAllow, "orvik_update_install"},
      {"allow-tts-available", Effect::kAllow, "tts_available"},
      {"allow-tts-speak", Effect::kAllow, "tts_speak"},
      {"allow-tts-stop", Effect::kAllow, "tts_stop"},
      {"deny-orvik-update-begin", Effect::kDeny, "orvik_update_begin"},
      {"deny-orvik-update-chunk", Effect::kDeny, "orvik_update_chunk"},
      {"deny-orvik-update-install", Effect::kDeny, "orvik_update_install"},
      {"deny-tts-available", Effect::kDeny, "tts_available"},
      {"deny-tts-speak", Effect::kDeny, "tts_speak"},
      {"deny-tts-stop", Effect::kDeny, "tts_stop"},
  };
  const auto& permissions = application_permission_manifest().permissions;
  ASSERT_EQ(permissions.size(), std::size(expected));
  for (std::size_t i = 0; i < permissions.size(); ++i) {
    EXPECT_EQ(permissions[i].identifier, expected[i].identifier);
    EXPECT_EQ(permissions[i].effect, expected[i].effect) << expected[i].identifier;
    EXPECT_EQ(permissions[i].command, expected[i].command) << expected[i].identifier;
  }
}

}  // namespace
}  // namespace orvik::commands
