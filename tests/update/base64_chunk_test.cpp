/*
 * Checks lenient Base64 decoding, both into a buffer of its own and over the text itself. Fixed
 * cases set the rules: white space is skipped, the first "=" ends the input, and a foreign byte
 * before it is refused. Seeded random bytes are then encoded, broken at every position and decoded
 * again, so a failure can be repeated. The copying decoder, checked this way, serves as the
 * reference for the in-place one.
 */
#include "update/base64_chunk.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "update_test_support.h"

namespace orvik::update {
namespace {

// Turns a refusal into nullopt and checks its message on the way, so the tests need only compare
// bytes. The result is built from pointer and size, which keeps NUL bytes.
std::optional<std::string> decode(std::string_view text) {
  base::Expected<DecodedChunk, std::string> decoded = decode_base64_chunk(text);
  if (!decoded) {
    EXPECT_EQ(decoded.error(), "bad base64");
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(decoded->data()), decoded->size());
}

struct Base64Case {
  std::string text;
  std::optional<std::string> bytes;  // nothing: "bad base64"
};

TEST(Base64ChunkTest, DecodesLeniently) {
  // Left-over bits that fill no byte are dropped: "QQ" is 12 bits and gives one byte, "Q" is 6
  // bits and gives none, "QUJDR" is 30 bits and gives three. After "=" even "\xFF" passes. A
  // vertical tab is refused, unlike the other white space here.
  const Base64Case cases[] = {
      Base64Case{"", std::string()},
      Base64Case{" \t\r\n", std::string()},
      Base64Case{"QQ", std::string("A")},
      Base64Case{"QQ==", std::string("A")},
      Base64Case{"QQ==!!!", std::string("A")},
      Base64Case{"QQ=garbage\xFF", std::string("A")},
      Base64Case{"=QUJD", std::string()},
      Base64Case{"QUI", std::string("AB")},
      Base64Case{"QUI=", std::string("AB")},
      Base64Case{"Q", std::string()},
      Base64Case{"QUJDR", std::string("ABC")},
      Base64Case{"Q U\tJ\r\nD", std::string("ABC")},
      Base64Case{"QUJD\nRA==", std::string("ABCD")},
      Base64Case{"+/+/", std::string("\xFB\xFF\xBF")},
      Base64Case{"AAAA", std::string(3, '\0')},
      // Neither the URL-safe alphabet nor anything outside ASCII.
      Base64Case{"QQ-_", std::nullopt},
      Base64Case{"QUJD_", std::nullopt},
      Base64Case{"QUJD\xC3\xA9", std::nullopt},
      Base64Case{"QUJD\v", std::nullopt},
      Base64Case{std::string("QU\0JD", 5), std::nullopt},
  };
  for (const Base64Case& c : cases) EXPECT_EQ(decode(c.text), c.bytes) << c.text;
}

std::string random_bytes(std::size_t size, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(random));
  return bytes;
}

// White space at any position, including inside four-character groups, must
// not shift the decoded bits.
TEST(Base64ChunkTest, WhiteSpaceAnywhereDecodesAsUnbroken) {
  std::mt19937 random(7);
  const std::string bytes = random_bytes(301, random);
  const std::string text = testing::encode_base64(bytes);
  // The bound is inclusive so that a break after the last character is tried too. Even positions
  // get two characters and odd ones a single blank.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    std::string broken = text;
    broken.insert(at, at % 2 == 0 ? "\r\n" : " ");
    ASSERT_EQ(decode(broken), bytes) << "white space at " << at;
  }

  std::string lines;
  for (std::size_t at = 0; at < text.size(); at += 76) lines += text.substr(at, 76) + "\n";
  EXPECT_EQ(decode(lines), bytes);
}

TEST(Base64ChunkTest, BadByteAnywhereBeforeTheEndMarkerIsRefused) {
  const std::string text = testing::encode_base64(std::string(64, 'x'));
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string bad = text;
    bad[at] = '-';
    // Only what follows the first "=" is never looked at.
    const bool looked_at = at <= text.find('=');
    // With standard padding, 64 bytes encode to 88 characters with "=" at 86 and 87. Overwriting
    // the one at 86 puts a bad byte before the end marker and is refused; at 87 it lies behind the
    // marker and passes.
    EXPECT_EQ(decode(bad).has_value(), !looked_at) << at;
  }
}

// A chunk is decoded into its own text, by blocks where the text allows:
// every length, and every break in and around a block, must come out as
// into a buffer of its own.
TEST(Base64ChunkTest, DecodesInPlaceAsIntoABufferOfItsOwn) {
  std::mt19937 random(11);
  // Sizes 23 to 25 and 47 to 49 lie around 24 and 48 bytes, which encode to exactly 32 and 64
  // characters, so whole groups are tried with a little less and a little more.
  for (const std::size_t size : {0, 1, 2, 3, 23, 24, 25, 47, 48, 49, 100, 1 << 20}) {
    const std::string bytes = random_bytes(size, random);
    std::string text = testing::encode_base64(bytes);
    const std::optional<std::size_t> decoded = decode_base64_in_place(text);
    ASSERT_TRUE(decoded.has_value()) << size;
    // Decoding overwrites the text from its start, so only the first *decoded characters are the
    // result; the rest is left-over.
    EXPECT_EQ(text.substr(0, *decoded), bytes) << size;
  }
  // 120 bytes divide by three, so the encoded text has 160 characters and no padding. The inserted
  // "=" is then the only end marker, and an inserted "-" or "\xFF" is never hidden behind one.
  const std::string text = testing::encode_base64(random_bytes(120, random));
  for (std::size_t at = 0; at <= text.size(); ++at) {
    for (const char* inserted : {" ", "\n", "-", "=", "\xFF"}) {
      std::string broken = text;
      broken.insert(at, inserted);
      // The reference must be taken first, as the in-place call destroys its input.
      const std::optional<std::string> expected = decode(broken);
      const std::optional<std::size_t> decoded = decode_base64_in_place(broken);
      ASSERT_EQ(decoded.has_value(), expected.has_value()) << at << " " << inserted;
      if (decoded) {
        EXPECT_EQ(broken.substr(0, *decoded), *expected) << at << " " << inserted;
      }
    }
  }
}

// "/" is a valid digit with all six bits set, so any length decodes. Five characters are 30 bits
// and give three bytes; decoded_capacity must be at least that.
TEST(Base64ChunkTest, DecodedSizeNeverExceedsCapacity) {
  for (std::size_t length = 0; length < 64; ++length) {
    const std::string text(length, '/');
    std::optional<std::string> decoded = decode(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->size(), length * 6 / 8);
    EXPECT_LE(decoded->size(), decoded_capacity(length));
  }
}

}  // namespace
}  // namespace orvik::update
