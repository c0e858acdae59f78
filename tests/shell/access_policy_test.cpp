/*
 * Tests how an access policy picks the grant that admits a command, given window label, webview
 * label and page origin. Each test fills the allowed and denied maps by hand, using the small
 * grant and origin builders, and then asks resolve() for a grant or trusts() for a plain yes or
 * no. The cases cover glob patterns, the split between local and remote pages, the order of grants
 * and the precedence of denials.
 */
#include "shell/core/access_policy.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

Grant local_grant(std::vector<std::string> windows, std::vector<std::string> webviews = {}) {
  Grant grant;
  grant.context = Grant::Context::kLocal;
  grant.windows = std::move(windows);
  grant.webviews = std::move(webviews);
  return grant;
}

Grant remote_grant(std::string_view pattern, std::vector<std::string> windows) {
  Grant grant;
  grant.context = Grant::Context::kRemote;
  auto compiled = url::UrlPattern::compile(pattern, std::nullopt);
  // A bad pattern fails the test here without ending it, so the check below keeps the empty result
  // from being dereferenced.
  EXPECT_TRUE(compiled.has_value()) << pattern;
  if (compiled) grant.remote = std::make_shared<const url::UrlPattern>(std::move(*compiled));
  grant.windows = std::move(windows);
  return grant;
}

PageOrigin local() { return {.local = true, .url = "shell://localhost"}; }
PageOrigin remote(std::string url) { return {.local = false, .url = std::move(url)}; }

TEST(AccessPolicy, GrantsMatchOnWindowGlobAndContext) {
  AccessPolicy policy;
  policy.allowed["cmd"] = {local_grant({"main"}),
                           remote_grant("https://good.test/*", {"pane-?", "tool[0-9]"})};
  struct Case {
    const char* window;
    PageOrigin origin;
    bool allowed;
  };
  const Case cases[] = {
      {"main", local(), true},
      {"main ", local(), false},  // whole label, no trimming
      {"Main", local(), false},
      {"pane-1", local(), false},  // the remote grant does not cover local pages
      {"pane-1", remote("https://good.test"), true},
      {"pane-12", remote("https://good.test"), false},
      {"tool7", remote("https://good.test"), true},
      {"main", remote("https://good.test"), false},  // the local grant does not cover remote pages
      {"tool7", remote("https://evil.test"), false},
      // A remote page whose text merely looks local gets nothing from a local grant.
      {"main", remote("shell://localhost"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(policy.resolve("cmd", c.window, "any", c.origin) != nullptr, c.allowed)
        << c.window << " " << c.origin.url;
  }
}

TEST(AccessPolicy, UnknownNamesAndEmptyGrantsAdmitNothing) {
  AccessPolicy policy;
  // A grant that names no window and no webview matches nothing; an empty list is not a wildcard
  // here.
  policy.allowed["cmd"] = {local_grant({})};
  EXPECT_EQ(policy.resolve("cmd", "main", "main", local()), nullptr);
  EXPECT_EQ(policy.resolve("other", "main", "main", local()), nullptr);
}

TEST(AccessPolicy, WebviewPatternsNarrowAGrant) {
  AccessPolicy policy;
  // With no window pattern the webview label alone decides, so the window "whatever" is admitted
  // for view-a.
  policy.allowed["cmd"] = {local_grant({}, {"view-*"})};
  EXPECT_NE(policy.resolve("cmd", "whatever", "view-a", local()), nullptr);
  EXPECT_EQ(policy.resolve("cmd", "whatever", "main", local()), nullptr);
}

TEST(AccessPolicy, FirstAdmittingGrantIsAnsweredAndDenyWins) {
  AccessPolicy policy;
  policy.allowed["cmd"] = {local_grant({"other"}), local_grant({"m*"}), local_grant({"main"})};
  const Grant* grant = policy.resolve("cmd", "main", "main", local());
  ASSERT_NE(grant, nullptr);
  // The address is compared, not the content: "other" does not fit, "m*" is the first that does,
  // and the later exact "main" is not preferred.
  EXPECT_EQ(grant, &policy.allowed["cmd"][1]);

  policy.denied["cmd"] = {local_grant({"main"})};
  EXPECT_EQ(policy.resolve("cmd", "main", "main", local()), nullptr);
  // A denial reaches only the windows it matches, so "mx" still gets in through "m*".
  EXPECT_NE(policy.resolve("cmd", "mx", "main", local()), nullptr);
}

TEST(AccessPolicy, TrustsThePagesThatSomeCommandAdmits) {
  AccessPolicy policy;
  policy.allowed["a"] = {local_grant({"main"})};
  // trusts() takes no command, so a page is accepted through either entry: the local page through
  // "a", the remote one through "b".
  policy.allowed["b"] = {remote_grant("https://*.good.test", {"main"})};
  EXPECT_TRUE(policy.trusts("main", "main", local()));
  EXPECT_TRUE(policy.trusts("main", "main", remote("https://panel.good.test")));
  EXPECT_FALSE(policy.trusts("main", "main", remote("https://good.test.evil.test")));
  EXPECT_FALSE(policy.trusts("main", "main", remote("http://panel.good.test")));
  EXPECT_FALSE(policy.trusts("other", "other", local()));  // the window counts too
  EXPECT_FALSE(AccessPolicy{}.trusts("main", "main", local()));
}

}  // namespace
}  // namespace shell
