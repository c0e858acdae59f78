/*
 * Checks how addresses are reduced to an origin: scheme, host and a port that is not the default
 * one. classify_request_origin takes a request's origin header and gives a local or remote origin,
 * or nothing; document_origin takes a page's address and gives a plain string. Both must spell the
 * same origin alike, or the two could not be compared.
 */
#include "shell/core/ipc_origin.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(RequestOrigin, ClassifiesTheEngineSetHeader) {
  struct Case {
    std::optional<std::string_view> header;
    const char* expected;  // "local <origin>", "remote <origin>" or "refused"
  };
  const Case cases[] = {
      {"shell://localhost", "local shell://localhost"},
      {"https://panel.orvik.test", "remote https://panel.orvik.test"},
      {"https://panel.orvik.test:8443", "remote https://panel.orvik.test:8443"},
      {"https://PANEL.orvik.test:443", "remote https://panel.orvik.test"},
      {"http://panel.orvik.test", "remote http://panel.orvik.test"},
      // Nothing beyond scheme, host and port reaches the policy.
      {"https://panel.orvik.test/app?x#y", "remote https://panel.orvik.test"},
      {"shell-ipc://localhost", "refused"},  // the request scheme serves no documents
      {"shellx://localhost", "refused"},
      {"null", "refused"},
      {"", "refused"},
      {std::nullopt, "refused"},
      {"not an origin", "refused"},
  };
  for (const Case& c : cases) {
    // The second argument is the local scheme. It has to match whole, so "shellx" is refused
    // rather than taken for "shell".
    auto origin = classify_request_origin(c.header, "shell");
    std::string got = "refused";
    if (origin) got = std::string(origin->local ? "local " : "remote ") + origin->url;
    EXPECT_EQ(got, c.expected) << (c.header ? *c.header : "(no header)");
  }
}

TEST(RequestOrigin, DocumentOriginComparesWithRequestOrigin) {
  EXPECT_EQ(document_origin("shell://localhost/index.html", "shell"), "shell://localhost");
  EXPECT_EQ(document_origin("https://panel.orvik.test/app/pexa-web?standalone=1", "shell"),
            "https://panel.orvik.test");
  EXPECT_EQ(document_origin("https://panel.orvik.test:443/", "shell"), "https://panel.orvik.test");
  // Without a usable origin the answer is the text "null", which classify_request_origin refuses
  // as a header, so such a document matches no accepted request.
  EXPECT_EQ(document_origin("about:blank", "shell"), "null");
  EXPECT_EQ(document_origin("", "shell"), "null");
}

}  // namespace
}  // namespace shell
