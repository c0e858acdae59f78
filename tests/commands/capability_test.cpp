/*
 * Checks which commands a page may send under the policy that build_access_policy makes from a
 * panel host and a product domain. The policy tests put their questions through admits(), where a
 * grant from resolve() means open and null means closed. What should be open comes from
 * open_names(), and it is held against addresses, window labels and the shell's whole catalogue of
 * operations. The last test builds no policy: it compares the permission manifest, entry by entry,
 * with a table written out by hand.
 */
#include "commands/capability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "commands/permission_manifest.h"
#include "shell/core/builtin_catalog.h"

namespace orvik::commands {
namespace {

constexpr std::string_view kPanelHost = "panel.orvik.test";
constexpr std::string_view kDomain = "orvik.test";

// These are the names as pages send them, with underscores. The manifest's identifiers for the
// same commands use hyphens and open nothing when sent as a command.
constexpr const char* kNativeCommands[] = {"tts_available",      "tts_speak",
                                           "tts_stop",           "orvik_update_begin",
                                           "orvik_update_chunk", "orvik_update_install"};

// Every name a page in the main window may send.
std::vector<std::string> open_names() {
  std::vector<std::string> names(std::begin(kNativeCommands), std::end(kNativeCommands));
  // The names are moved out of the returned list, so this relies on each call giving a fresh one.
  for (std::string& name : shell::default_builtin_permissions()) names.push_back(std::move(name));
  return names;
}

// "local" stands for the shell's own content.
bool admits(const shell::AccessPolicy& policy, std::string_view command, std::string_view page,
            std::string_view window = "main") {
  const bool local = page == "local";
  const shell::PageOrigin origin{.local = local,
                                 .url = local ? "shell://localhost" : std::string(page)};
  // The webview label is fixed to "main", so a refusal in these tests comes from the command, the
  // page or the window.
  return policy.resolve(command, window, "main", origin) != nullptr;
}

TEST(Capability, PageUrlsAndWindows) {
  const shell::AccessPolicy policy = build_access_policy(kPanelHost, kDomain);
  struct Case {
    const char* page;
    const char* window;
    bool allowed;
  };
  // The refused rows each sit one step from an allowed one. Port 443 is the https default and
  // equals no port, while 8443 is another origin, and http stays refused even on 443.
  // "evilorvik.test" ends in the domain's text but has no dot before it, and "orvik.test" is the
  // domain itself, not a host below it. Host names ignore case; window labels do not.
  const Case cases[] = {
      {"https://panel.orvik.test", "main", true},
      {"https://panel.orvik.test/app/pexa-web?standalone=1", "main", true},
      {"https://panel.orvik.test/any/where?q=1#frag", "main", true},
      {"https://panel.orvik.test:443/", "main", true},
      {"https://PANEL.orvik.test/", "main", true},
      // Credentials do not change the origin.
      {"https://user:pw@panel.orvik.test/", "main", true},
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
      {"not a url", "main", false},
      {"https://panel.orvik.test/", "main2", false},
      {"https://panel.orvik.test/", "Main", false},
      {"https://panel.orvik.test/", "", false},
      {"local", "other", false},
  };
  // Every open name is open in exactly the same places.
  for (const std::string& command : open_names()) {
    for (const Case& c : cases) {
      EXPECT_EQ(admits(policy, command, c.page, c.window), c.allowed)
          << command << " from " << c.page << " in " << c.window;
    }
  }
}

TEST(Capability, OpensTheNativeCommandsAndTheDefaultSetOnly) {
  const shell::AccessPolicy policy = build_access_policy(kPanelHost, kDomain);
  const std::vector<std::string> open = open_names();
  // The comparison works both ways: an operation in the default set must be admitted, and one
  // outside it must be refused, for a remote page and for local content alike.
  for (const shell::BuiltinOperation& op : shell::builtin_operations()) {
    const bool in_open = std::find(open.begin(), open.end(), op.name) != open.end();
    EXPECT_EQ(admits(policy, op.name, "https://panel.orvik.test/"), in_open) << op.name;
    EXPECT_EQ(admits(policy, op.name, "local"), in_open) << op.name;
  }
  // Names close to an open one, and the permissions' own names, open nothing.
  for (const char* closed :
       {"window.set_title", "window.set_size", "", "Command", "tts_speak ", "TTS_SPEAK",
        "tts-speak", "allow-tts-speak", "deny-tts-speak", "orvik_update", "app.name.x"}) {
    // Command names match whole and by case, so a trailing space, capitals or a hyphen in place of
    // an underscore make a different, closed name.
    EXPECT_FALSE(admits(policy, closed, "https://panel.orvik.test/")) << closed;
    EXPECT_FALSE(admits(policy, closed, "local")) << closed;
  }
}

// With a panel host outside the product domain the two page patterns part:
// the panel's host exactly, and any host below the product domain.
TEST(Capability, PanelHostAndProductDomainAreSeparatePatterns) {
  // In the tests above, panel.orvik.test fits both patterns, so neither could be seen alone. Here
  // only the exact pattern can admit panel.example.net, which is why x.panel.example.net is
  // refused while a.orvik.test gets in.
  const shell::AccessPolicy policy = build_access_policy("panel.example.net", "orvik.test");
  const struct {
    const char* page;
    bool allowed;
  } cases[] = {
      {"https://panel.example.net/", true},    {"https://panel.example.net/deep/path?q=1#f", true},
      {"https://x.panel.example.net/", false}, {"https://example.net/", false},
      {"https://a.orvik.test/", true},         {"https://panel.orvik.test/", true},
      {"https://orvik.test/", false},          {"https://panel.example.net:8443/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(admits(policy, "tts_speak", c.page), c.allowed) << c.page;
  }
}

TEST(Capability, PermissionManifestHasAnAllowAndADenyForEveryCommand) {
  // Made from the command table: a command added there gets both, under
  // these identifiers.
  using Effect = Permission::Effect;
  // An identifier is the effect, a hyphen and the command with its underscores turned into
  // hyphens: allowing orvik_update_begin gives "allow-orvik-update-begin".
  struct Expected {
    const char* identifier;
    Effect effect;
    const char* command;
  };
  // Rows are compared by position, so they must stay in the manifest's order, which is
  // alphabetical by identifier: the allow entries come first, then the deny entries.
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
  // This must stop the test on a mismatch, because the loop indexes the expected table by the
  // manifest's size and a longer manifest would read past its end.
  ASSERT_EQ(permissions.size(), std::size(expected));
  for (std::size_t i = 0; i < permissions.size(); ++i) {
    EXPECT_EQ(permissions[i].identifier, expected[i].identifier);
    EXPECT_EQ(permissions[i].effect, expected[i].effect) << expected[i].identifier;
    EXPECT_EQ(permissions[i].command, expected[i].command) << expected[i].identifier;
  }
}

}  // namespace
}  // namespace orvik::commands
