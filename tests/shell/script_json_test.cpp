// Event payloads go into page script as text. The one-pass writer must take
// exactly what the shell's JSON parser takes, keep its value, and leave
// nothing in the text that could end it early or read as script.

#include "shell/core/script_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using Ordered = nlohmann::ordered_json;

// True when each byte lies in 0x20 to 0x7E and is not <, > or &. A raw newline, 0x7F or any byte
// of a multi-byte UTF-8 character therefore fails, and has to be written as an escape.
bool script_safe(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '<' || c == '>' || c == '&') return false;
  }
  return true;
}

// The groups in the list are only labels: the parser decides for each text whether it should be
// taken.
TEST(ScriptJson, TakesWhatTheParserTakesAndKeepsItsValue) {
  const std::string cases[] = {
      // accepted
      R"({"received":5,"total":10,"percent":50})",
      " {\"a\" :\n[true, false,null] ,\t\"b\":{}}\r\n",
      R"({"z":1,"a":2,"z":3})",
      R"([[],{},[[[]]],""])",
      R"("a\"b\\c\/d\b\f\n\r\t\u0041\u00e9\u0000")",
      R"("\ud83d\ude00")",
      "\"\xC3\xA9 \xE2\x80\xA8 \xE2\x80\xA9 \xF0\x9F\x98\x80 \x7F\"",
      "\xEF\xBB\xBF[1]",
      std::string("3\0 garbage", 10),
      std::string("[1,\0]", 5),
      R"([-0,0.5,-1.25e-3,1E+2,18446744073709551616,123456789012345678901234567890])",
      R"([1e-400])",
      // hostile text inside strings
      R"("</script><script>alert(1)</script>")",
      R"({"name":"x\"); alert(1); (\""})",
      R"(["]); alert(1); //"])",
      // refused
      "",
      " ",
      "{",
      "}",
      "[1,]",
      R"({"a":1,})",
      R"({"a"})",
      R"({a:1})",
      "'a'",
      "01",
      "1.",
      ".5",
      "1e",
      "+1",
      "-",
      "NaN",
      "Infinity",
      "1e400",
      "-1e400",
      std::string(400, '9'),
      R"("\ud800")",
      R"("\udc00")",
      R"("\ud800\u0041")",
      R"("\x")",
      R"("\u12")",
      R"("a)",
      "\"a\nb\"",
      "1 2",
      "null x",
      "tru",
      "[1]]",
      R"({"a":1}})",
      "/* c */ 1",
      "1); alert(1",
      "alert(1)",
      "\"a\xFF\"",
      "\"\xE2\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xC0\xAF\"",
      "[\"\xF4\x90\x80\x80\"]",
  };
  for (const std::string& text : cases) {
    // With exceptions switched off by the last argument, a refused text gives a discarded value
    // instead of a throw.
    const Ordered parsed = Ordered::parse(text, nullptr, false);
    const auto written = shell::script_json(text);
    ASSERT_EQ(written.has_value(), !parsed.is_discarded()) << text;
    if (!written) continue;
    EXPECT_TRUE(script_safe(*written)) << *written;
    // ordered_json also compares the order of members, so a writer that rearranged an object's
    // keys would fail here.
    EXPECT_EQ(Ordered::parse(*written), parsed) << text << " -> " << *written;
  }
}

// Pins the exact text, where the test above compares values. A character above U+FFFF becomes a
// surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits, 0x3D, give d83d and whose
// lower ten, 0x200, give de00.
TEST(ScriptJson, WritesHostileCharactersAsEscapes) {
  struct Case {
    std::string text;
    std::string written;
  } const cases[] = {
      {R"("</script>")", R"("\u003c/script\u003e")"},
      {"\"a&b\"", R"("a\u0026b")"},
      {"\"\xE2\x80\xA8\xE2\x80\xA9\"", R"("\u2028\u2029")"},
      {"\"\xF0\x9F\x98\x80\"", R"("\ud83d\ude00")"},
      {"\"\x7F\"", R"("\u007f")"},
      {" { \"a\" : [ 1 , 2 ] } ", R"({"a":[1,2]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::script_json(c.text), c.written) << c.text;
}

TEST(ScriptJson, DeepNestingCostsNoStack) {
  // Recursion would need a million nested calls here. The text has no spaces or strings, so it
  // must come back unchanged, and with one closing bracket fewer it must be refused, so the depth
  // has to be tracked all the way.
  const std::size_t depth = 1'000'000;
  const std::string text = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_EQ(shell::script_json(text), text);
  EXPECT_FALSE(shell::script_json(std::string(depth, '[') + std::string(depth - 1, ']')));
}

}  // namespace
