/*
 * Checks how a request address is split: the path, json or bytes, tells the kind of body, and the
 * whole query is the command name.
 */
#include "shell/core/ipc_request_target.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(RequestTarget, ParsesTheTwoAddressForms) {
  struct Case {
    const char* uri;
    const char* expected;  // "json <cmd>", "bytes <cmd>" or "none"
  };
  // The name is unescaped only after the split: "a%2Fb" gives "a/b", while a bare slash, question
  // mark or fragment makes the whole address invalid.
  const Case cases[] = {
      {"shell-ipc://localhost/json?tts_speak", "json tts_speak"},
      {"shell-ipc://localhost/bytes?tts_stop", "bytes tts_stop"},
      {"shell-ipc://localhost/json?event.listen", "json event.listen"},
      {"shell-ipc://localhost/json?tts_speak%20", "json tts_speak "},
      {"shell-ipc://localhost/json?a%2Fb", "json a/b"},
      // Names that would be dot segments or nothing in a path stay names.
      {"shell-ipc://localhost/json?", "json "},
      {"shell-ipc://localhost/json?.", "json ."},
      {"shell-ipc://localhost/json?..", "json .."},
      {"shell-ipc://localhost/json", "none"},
      {"shell-ipc://localhost/json/a", "none"},
      {"shell-ipc://localhost/json?a/b", "none"},
      {"shell-ipc://localhost/json?a?x", "none"},
      {"shell-ipc://localhost/json?a#x", "none"},
      {"shell-ipc://localhost/other?a", "none"},
      {"shell-ipc://elsewhere/json?a", "none"},
      {"shell://localhost/json?a", "none"},
  };
  for (const Case& c : cases) {
    auto target = parse_request_target(c.uri);
    std::string got = "none";
    // An empty name still gives a target, "json " with nothing after the space; whether such a
    // command exists is not the parser's question.
    if (target) got = std::string(target->raw_body ? "bytes " : "json ") + target->command;
    EXPECT_EQ(got, c.expected) << c.uri;
  }
}

}  // namespace
}  // namespace shell
