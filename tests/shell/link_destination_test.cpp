// Where a clicked link leads: the window, the desktop or nowhere.

#include "shell/core/link_destination.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Way = shell::LinkDestination::Way;

// The product: the local content and https pages under orvik.test.
bool in_product(const shell::PageOrigin& origin) {
  if (origin.local) return true;
  const std::string suffix = ".orvik.test";
  return origin.url.rfind("https://", 0) == 0 && origin.url.size() > suffix.size() &&
         origin.url.compare(origin.url.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The answer depends on the target and on the page that holds the link. Product targets stay in
// the window, even from the provider's page, and a page outside the product keeps links to its own
// origin. Other web, mail and phone addresses go to the desktop, the mail one without its attach
// field. A blob: address names the origin that made it, and only one of the page's own origin is
// left to the engine.
TEST(LinkDestination, KeepsTheProductInTheWindowAndSendsTheRestOut) {
  struct Case {
    const char* page;
    const char* target;
    Way way;
    const char* handed;  // with kToDesktop
  };
  const char* panel = "https://panel.orvik.test/app/pexa-web?standalone=1";
  const char* provider = "https://id.example.test/login";
  const Case cases[] = {
      {panel, "https://panel.orvik.test/next", Way::kInWindow, nullptr},
      {panel, "https://panel.orvik.test/app/pexa-web?standalone=1#part", Way::kInWindow, nullptr},
      {panel, "https://a.orvik.test/", Way::kInWindow, nullptr},
      {panel, "https://other.example.test/page?q=1", Way::kToDesktop,
       "https://other.example.test/page?q=1"},
      {panel, "http://panel.orvik.test/next", Way::kToDesktop, "http://panel.orvik.test/next"},
      {panel, "https://panel.orvik.test:8443/", Way::kToDesktop, "https://panel.orvik.test:8443/"},
      {panel, "https://orvik.test.example.test/", Way::kToDesktop,
       "https://orvik.test.example.test/"},
      {panel, "mailto:a@example.test?attach=/etc/passwd&subject=x", Way::kToDesktop,
       "mailto:a@example.test?subject=x"},
      {panel, "tel:+1-555-0100", Way::kToDesktop, "tel:+1-555-0100"},
      {panel, "custom-app:open", Way::kNowhere, nullptr},
      {panel, "file:///etc/hostname", Way::kNowhere, nullptr},
      {panel, "data:text/html,<p>x</p>", Way::kEngine, nullptr},
      {panel, "blob:https://panel.orvik.test/1234", Way::kEngine, nullptr},
      {panel, "blob:https://other.example.test/1234", Way::kNowhere, nullptr},
      {panel, "blob:null/1234", Way::kNowhere, nullptr},
      {panel, "about:blank", Way::kNowhere, nullptr},
      {panel, "not a url", Way::kNowhere, nullptr},
      // A page the product went to by itself (a sign-in) keeps its own links.
      {provider, "https://id.example.test/forgot", Way::kInWindow, nullptr},
      {provider, "https://panel.orvik.test/app/pexa-web", Way::kInWindow, nullptr},
      {provider, "https://elsewhere.example.test/", Way::kToDesktop,
       "https://elsewhere.example.test/"},
      {"shell://localhost/index.html", "shell://localhost/other.html", Way::kInWindow, nullptr},
      {"shell://localhost/index.html", "https://other.example.test/", Way::kToDesktop,
       "https://other.example.test/"},
      {provider, "shell://localhost/index.html", Way::kInWindow, nullptr},
      {"", "https://panel.orvik.test/", Way::kInWindow, nullptr},
  };
  for (const Case& c : cases) {
    const auto where = shell::link_destination(
        c.target, {.page_uri = c.page, .local_scheme = "shell", .in_product = in_product});
    EXPECT_EQ(where.way, c.way) << c.page << " -> " << c.target;
    // An address comes with kToDesktop and with no other way. The ASSERT keeps the read below off
    // an empty optional; as it stands in the test body, a failure also skips the remaining cases.
    ASSERT_EQ(where.address.has_value(), c.handed != nullptr) << c.target;
    if (c.handed != nullptr) {
      EXPECT_EQ(where.address->uri, c.handed) << c.target;
    }
  }
}

// Here in_product refuses every origin, the local one too. The page is from elsewhere, so the
// same-origin rule does not help, and a shell: address cannot go to the desktop either, which
// leaves nowhere.
TEST(LinkDestination, LocalContentStaysOnlyWhereTheProductMayGo) {
  const auto where =
      shell::link_destination("shell://localhost/index.html",
                              {.page_uri = "https://id.example.test/",
                               .local_scheme = "shell",
                               .in_product = [](const shell::PageOrigin&) { return false; }});
  EXPECT_EQ(where.way, Way::kNowhere);
}

}  // namespace
