// What a page may make the desktop open.

#include "shell/core/external_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(AddressForDesktop, HandsOverOnlyWebAndMailAddressesAsTheParserWritesThem) {
  struct Case {
    const char* uri;
    std::optional<std::string> handed;
  };
  const Case cases[] = {
      {"https://example.test/a?b#c", "https://example.test/a?b#c"},
      {"HTTP://Example.TEST:80/x y", "http://example.test/x%20y"},
      {"  https://example.test  ", "https://example.test/"},
      {"mailto:someone@example.test?subject=hi there",
       "mailto:someone@example.test?subject=hi%20there"},
      {"javascript:alert(1)", std::nullopt},
      {"data:text/html,<b>x</b>", std::nullopt},
      {"blob:https://example.test/1234", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"shell://localhost/index.html", std::nullopt},
      {"shell-ipc://localhost/cmd", std::nullopt},
      {"ftp://example.test/", std::nullopt},
      {"custom-app:do-something", std::nullopt},
      {"about:blank", std::nullopt},
      {"https://", std::nullopt},  // no host: does not parse
      {"", std::nullopt},
      {"/relative/path", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::address_for_desktop(c.uri), c.handed) << c.uri;
  }
}

}  // namespace
