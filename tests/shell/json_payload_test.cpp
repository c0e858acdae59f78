// The payload parser must give exactly what the general JSON parser gives,
// on the plain-string shape it reads itself and on every near miss that it
// has to hand on.

#include "shell/core/json_payload.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::Json;

void expect_same_as_general_parser(const std::string& text) {
  const Json fast = shell::parse_json_payload(text);
  const Json general = Json::parse(text, nullptr, false);
  ASSERT_EQ(fast.is_discarded(), general.is_discarded()) << text;
  if (!general.is_discarded()) {
    EXPECT_EQ(fast, general) << text;
    EXPECT_EQ(fast.dump(), general.dump()) << text;  // also number kinds and key order
  }
}

TEST(JsonPayload, MatchesTheGeneralParser) {
  const std::string cases[] = {
      // the plain shape
      R"({})",
      R"({"data":"QUJD"})",
      R"({"data":""})",
      R"({"":""})",
      R"({"filename":"a.AppImage","lang":"fa-IR"})",
      R"({"k":"v","k":"last"})",
      R"({"b":"2","a":"1"})",
      R"({"text":"a b ~ ! # $ % & ' ( ) * + , - . / : ; < = > ? @ [ ] ^ _ ` { | }"})",
      // near misses: other values, white space, escapes, bytes beyond ASCII
      R"({"total":5})",
      R"({"rate":1.5})",
      R"({"x":null})",
      R"({"x":true})",
      R"({"x":["a"]})",
      R"({"x":{"y":"z"}})",
      R"( {"data":"QUJD"})",
      R"({"data" : "QUJD"})",
      R"({"data":"QUJD"} )",
      R"({"data":"a\"b"})",
      R"({"data":"a\\b"})",
      R"({"data":"\u00e9"})",
      R"({"data":"\ud800"})",
      "{\"data\":\"\xc3\xa9\"}",
      "{\"data\":\"\xff\"}",
      "{\"data\":\"\xed\xa0\x80\"}",
      "{\"data\":\"a\tb\"}",
      std::string("{\"data\":\"a\0b\"}", 13),
      "{\"data\":\"\x7f\"}",
      // not JSON, or not an object
      R"({"data":"QUJD")",
      R"({"data":"QUJD"}})",
      R"({"data":"QUJD",})",
      R"({"data"})",
      R"({"data":})",
      R"({,})",
      R"({"a":"1""b":"2"})",
      R"({"data":"QUJD"}x)",
      R"({"data:"x"})",
      R"("text")",
      R"(["a","b"])",
      R"(null)",
      R"(42)",
      R"({)",
      R"(})",
      "",
  };
  for (const std::string& text : cases) expect_same_as_general_parser(text);
}

// Long strings are scanned in blocks: a byte that ends the plain shape must be
// seen wherever it falls, at a block's edges as well as inside one.
TEST(JsonPayload, SeesEveryByteOfALongString) {
  const std::string breakers[] = {"\\\"", "\\\\",     "\\u0041", "\x1f",
                                  "\x7f", "\xc3\xa9", "\xff",    "\""};
  for (const std::size_t position : {0, 1, 63, 64, 65, 127, 128, 129, 200}) {
    for (const std::string& breaker : breakers) {
      std::string value(260, 'A');
      value.insert(position, breaker);
      expect_same_as_general_parser(R"({"data":")" + value + R"("})");
    }
  }
}

}  // namespace
