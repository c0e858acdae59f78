// Resolving the panel address to the page the main window shows.

#include "app/target_page.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using orvik::app::resolve_target_page;

TEST(TargetPage, AddressesThatBeginWithHttpAreRemotePages) {
  struct Case {
    const char* address;
    const char* loads;
  };
  const Case cases[] = {
      {"https://panel.orvik.test/app/pexa-web?standalone=1",
       "https://panel.orvik.test/app/pexa-web?standalone=1"},
      {"http://panel.orvik.test", "http://panel.orvik.test/"},
      {"https://PANEL.Orvik.test:443/a/../b", "https://panel.orvik.test/b"},
      {"httpx://host/p", "httpx://host/p"},  // any scheme that starts with the letters
      {"http:panel.orvik.test", "http://panel.orvik.test/"},
  };
  for (const Case& c : cases) {
    auto page = resolve_target_page(c.address);
    ASSERT_TRUE(page.has_value()) << c.address;
    auto* remote = std::get_if<shell::RemotePage>(&*page);
    ASSERT_NE(remote, nullptr) << c.address;
    EXPECT_EQ(remote->url, c.loads) << c.address;
  }
}

TEST(TargetPage, EverythingElseIsTheEmbeddedPage) {
  for (const char* address :
       {"", "htt", "HTTPS://panel.orvik.test/", "Http://x/", "ftp://x/", "file:///etc/hosts",
        " https://panel.orvik.test/", "shell://localhost/index.html", "not a url at all"}) {
    auto page = resolve_target_page(address);
    ASSERT_TRUE(page.has_value()) << address;
    auto* local = std::get_if<shell::LocalPage>(&*page);
    ASSERT_NE(local, nullptr) << address;
    EXPECT_EQ(local->path, "index.html");
  }
}

TEST(TargetPage, HttpAddressesThatDoNotParseAreErrors) {
  struct Case {
    const char* address;
    url::ParseError error;
  };
  const Case cases[] = {
      {"http", url::ParseError::kRelativeUrlWithoutBase},
      {"https:", url::ParseError::kEmptyHost},
      {"https://panel.orvik.test:99999/", url::ParseError::kPortOutOfRange},
      {"http://[::1/", url::ParseError::kIpv6Unclosed},
  };
  for (const Case& c : cases) {
    auto page = resolve_target_page(c.address);
    ASSERT_FALSE(page.has_value()) << c.address;
    EXPECT_EQ(page.error(), c.error) << c.address;
  }
}

}  // namespace
