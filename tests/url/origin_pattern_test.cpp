// The two remote origin patterns of the access policy, after its completion
// rule (empty or "/" pathname, empty search and hash become "*"), must admit
// https pages on the panel host and on subdomains of the product domain, and
// nothing else.
#include <gtest/gtest.h>

#include "url/url_pattern.h"

namespace {

// Parses the constructor string, widens the parts it leaves open and compiles the result. The port
// is not widened: it stays "", which admits only the scheme's default, so ":443" matches and
// ":8443" does not.
url::UrlPattern compile_completed(const char* text) {
  auto init = url::parse_constructor_string(text);
  EXPECT_TRUE(init) << text;
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  auto pattern = url::UrlPattern::create(*init);
  EXPECT_TRUE(pattern) << text << ": " << pattern.error();
  return std::move(*pattern);
}

// One URL with the answer expected from each of the two patterns; the panel host is itself a
// subdomain, so its admitted URLs set both flags.
struct OriginCase {
  const char* url;
  bool panel_host;
  bool subdomain;
};

class OriginPatternTest : public testing::TestWithParam<OriginCase> {};

TEST_P(OriginPatternTest, AdmitsOnlyItsOrigins) {
  // Static, so both patterns are compiled once, on the first case, and shared by the later ones.
  static const url::UrlPattern panel = compile_completed("https://panel.orvik.test");
  static const url::UrlPattern subdomains = compile_completed("https://*.orvik.test");
  const OriginCase& c = GetParam();
  EXPECT_EQ(panel.test(c.url), c.panel_host) << c.url;
  EXPECT_EQ(subdomains.test(c.url), c.subdomain) << c.url;
}

// The dot after the wildcard is literal, so "orvik.test" and "evilorvik.test" do not match, while
// "*" may span several labels, as in "a.b.orvik.test". Text that is no URL must give false.
INSTANTIATE_TEST_SUITE_P(
    Cases, OriginPatternTest,
    testing::Values(
        OriginCase{"https://panel.orvik.test/app/pexa-web?standalone=1", true, true},
        OriginCase{"https://panel.orvik.test", true, true},
        OriginCase{"https://panel.orvik.test/any/where?q=1#frag", true, true},
        OriginCase{"https://PANEL.orvik.test/", true, true},
        OriginCase{"https://panel.orvik.test:443/", true, true},
        OriginCase{"https://panel.orvik.test:8443/", false, false},
        OriginCase{"http://panel.orvik.test/", false, false},
        OriginCase{"wss://panel.orvik.test/", false, false},
        // Credentials do not change the origin, and the patterns leave them open.
        OriginCase{"https://user:pw@panel.orvik.test/", true, true},
        OriginCase{"https://other.orvik.test/", false, true},
        OriginCase{"https://a.b.orvik.test/", false, true},
        OriginCase{"https://orvik.test/", false, false},
        OriginCase{"https://evilorvik.test/", false, false},
        OriginCase{"https://orvik.test.evil.example/", false, false},
        OriginCase{"https://panel.orvik.test.evil.example/", false, false},
        OriginCase{"https://localhost/", false, false},
        OriginCase{"https://127.0.0.1/", false, false},
        OriginCase{"not a url", false, false}));

// Pins the two facts compile_completed builds on: the port comes back as an empty string, not
// unset, and the pathname comes back unset.
TEST(OriginPatternTest, ConstructorStringGivesEmptyPortAndNoPath) {
  const auto init = url::parse_constructor_string("https://*.orvik.test");
  ASSERT_TRUE(init);
  EXPECT_EQ(init->protocol, "https");
  EXPECT_EQ(init->hostname, "*.orvik.test");
  EXPECT_EQ(init->port, "");
  EXPECT_FALSE(init->pathname);
}

}  // namespace
