/*
 * Tests verify_installer() and the key and signature parsers with minisign keys and signatures
 * made while the tests run. Small helpers split a signature into its lines, decode a base64 line,
 * edit its bytes and join everything again, so a test can change one thing at a time. The result
 * goes to verify_installer() with a newly opened descriptor, and verdict() reduces the answer to
 * "valid" or the error text. Unaltered controls show that a refusal comes from the change and not
 * from the setup. The last tests need no installer and cover the text forms of keys and key ids.
 */
#include "update/installer_signature.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "minisign_keys.h"
#include "update/release_trust.h"
#include "update_test_support.h"

namespace orvik::update {
namespace {

namespace fs = std::filesystem;

// The release time of the build under test; the signatures minisign makes
// now carry a later timestamp.
constexpr std::int64_t kReleaseTime = 1'700'000'000;
using testing::MinisignKey;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Larger than one read block, so that the hash is fed in several pieces.
std::string installer_bytes() {
  // 614,407 bytes; the extra 7 keep the size from being a multiple of a usual block size, so the
  // last read is a short one. The content depends on the index alone, which lets a test call this
  // again to restore or compare the file.
  std::string bytes(600 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 2654435761u >> 13);
  return bytes;
}

// Text after the last newline is dropped: "a\nb" gives only "a". minisign's files end in a
// newline, so their lines are all returned.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// `end` follows the last line too, so joining the result of lines_of() gives back any text that
// ends in a newline.
std::string join_lines(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::string decode(const std::string& base64) {
  // As long as the text, which is more than enough: four characters hold at most three bytes, so
  // 56 characters decode to 42. The string is cut to the real length afterwards.
  std::string bytes(base64.size(), '\0');
  std::size_t length = 0;
  // No characters to skip and no end pointer are given, so a blank or any other foreign character
  // makes the decoding fail.
  EXPECT_EQ(
      sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.data(),
                        base64.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
      0);
  bytes.resize(length);
  return bytes;
}

std::string encode(const std::string& bytes) {
  // The length macro counts the terminating NUL: 42 bytes need 56 characters and a buffer of 57.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

// `signature` with its decoded signature line (tag, key id, signature) edited.
template <typename Edit>
std::string with_signature_line(const std::string& signature, Edit edit) {
  std::vector<std::string> lines = lines_of(signature);
  // In minisign's format this line holds 74 bytes: the tag at 0 and 1, the key id at 2 to 9 and
  // the Ed25519 signature from 10 on.
  std::string bytes = decode(lines.at(1));
  edit(bytes);
  // The global signature is not made anew. It covers the signature and the trusted comment, so an
  // edit of the tag or the key id alone leaves it intact.
  lines[1] = encode(bytes);
  return join_lines(lines);
}

class InstallerSignatureTest : public ::testing::Test {
 protected:
  // Each test starts with the unaltered installer on disk and may overwrite it.
  void SetUp() override { write_file(installer_, installer_bytes()); }

  // Opens the file anew for each call. `flags` lets a test pass a descriptor that is valid but
  // cannot be read.
  base::Expected<KeyId, SignatureRefusal> verify(const std::string& text, int flags = O_RDONLY) {
    base::UniqueFd fd(::open(installer_.c_str(), flags | O_CLOEXEC));
    EXPECT_TRUE(fd.valid());
    return verify_installer(fd.get(), trust_, "Setup.AppImage", text);
  }

  std::string verdict(const std::string& text) {
    auto verified = verify(text);
    return verified ? "valid" : verified.error().error;
  }

  // A signature of the installer with the trusted comment `comment`.
  std::string signed_with_comment(const std::string& comment) {
    // The global signature covers the trusted comment, so any text given here is properly signed
    // and can be refused only for what it says.
    return key_.sign(installer_, {"-t", comment});
  }

  // The order matters: installer_ and key_ use temp_'s path, and trust_ takes its key from key_.
  TempDir temp_;
  fs::path installer_ = temp_.path() / "Setup.AppImage";
  MinisignKey key_{temp_.path(), "release"};
  InstallerTrust trust_{{key_.release_key()}, kReleaseTime};
};

TEST_F(InstallerSignatureTest, MinisignsDefaultSignatureIsValid) {
  const std::string signature = key_.sign(installer_);
  // The default comment must name the file, because verification below compares it with
  // "Setup.AppImage".
  ASSERT_NE(signature.find("\tfile:Setup.AppImage"), std::string::npos) << signature;
  EXPECT_EQ(verdict(signature), "valid");
  EXPECT_EQ(verify(signature).value(), key_.release_key().key_id);
  // As a panel might pass the file on: CRLF line ends, no final line end.
  EXPECT_EQ(verdict(join_lines(lines_of(signature), "\r\n")), "valid");
  EXPECT_EQ(verdict(signature.substr(0, signature.size() - 1)), "valid");

  // The file is read from its start whatever the descriptor's offset.
  base::UniqueFd fd(::open(installer_.c_str(), O_RDONLY | O_CLOEXEC));
  // At the end of the file a plain read would return nothing and hash an empty input.
  ASSERT_EQ(::lseek(fd.get(), 0, SEEK_END), static_cast<off_t>(installer_bytes().size()));
  EXPECT_TRUE(verify_installer(fd.get(), trust_, "Setup.AppImage", signature).has_value());
  // The offset is where it was before, so verifying does not disturb a caller that goes on using
  // the descriptor.
  EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), static_cast<off_t>(installer_bytes().size()));
}

TEST_F(InstallerSignatureTest, AlteredInstallersAreRefused) {
  const std::string signature = key_.sign(installer_);
  std::string bytes = installer_bytes();
  // Flips a single bit in the middle and keeps the length.
  bytes[bytes.size() / 2] ^= 0x01;
  write_file(installer_, bytes);
  EXPECT_EQ(verdict(signature), "bad signature");
  write_file(installer_, installer_bytes() + "x");  // one byte appended
  EXPECT_EQ(verdict(signature), "bad signature");
  // The same signature holds again once the bytes are back, so the refusals came from the content
  // and not from rewriting the file.
  write_file(installer_, installer_bytes());
  EXPECT_EQ(verdict(signature), "valid");
}

TEST_F(InstallerSignatureTest, AlteredForeignOrMisboundSignaturesAreRefused) {
  // 100 seconds after kReleaseTime. The extra field is allowed, and gives a case below something
  // to alter in the signed comment.
  const std::string good =
      signed_with_comment("timestamp:1700000100\tfile:Setup.AppImage\trelease 2.0");
  const std::string legacy = key_.sign(installer_, {"-l"});
  const fs::path other_file = temp_.path() / "other.AppImage";
  write_file(other_file, "another installer");
  const MinisignKey other_key(temp_.path(), "other");
  const std::string by_other_key = other_key.sign(installer_);
  // The key id follows the two bytes of the tag.
  const std::string key_id = decode(lines_of(good)[1]).substr(2, kKeyIdBytes);
  std::string padded = good;
  // The text is now over the limit by its whole original length. The first comment line is not
  // signed, so nothing but the size can be the reason for a refusal.
  padded.insert(padded.find('\n'), kMaxSignatureTextBytes, 'x');  // in the unsigned comment

  auto flip_char = [](const std::string& text, std::size_t line, std::size_t column) {
    std::vector<std::string> lines = lines_of(text);
    char& c = lines.at(line).at(column);
    c = c == 'A' ? 'B' : 'A';
    return join_lines(lines);
  };
  // `from` has to occur in the text; otherwise find() returns npos and replace() throws.
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };

  // In the edits below the tag's second byte is 'D' for a signature over the hash and 'd' for one
  // over the raw bytes. The key id only says which key to try, so putting a trusted id on a
  // stranger's signature does not help it. The time 1699999999 is one second before kReleaseTime.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a flipped character of the signature", flip_char(good, 1, 40)},
      {"a flipped character of the global signature", flip_char(good, 3, 20)},
      {"a signature of another file", other_key.sign(other_file)},
      {"a signature by another key", by_other_key},
      {"another key's signature under this key's id",
       with_signature_line(by_other_key, [&](std::string& b) { b.replace(2, 8, key_id); })},
      {"a tampered trusted comment", replace(good, "release 2.0", "release 2.1")},
      {"a raw-bytes signature (minisign -l)", legacy},
      {"a raw-bytes signature labelled prehashed",
       with_signature_line(legacy, [](std::string& b) { b[1] = 'D'; })},
      {"a prehashed signature labelled raw bytes",
       with_signature_line(good, [](std::string& b) { b[1] = 'd'; })},
      {"an unknown algorithm", with_signature_line(good, [](std::string& b) { b[1] = 'X'; })},
      // The trusted comment binds the bytes to a file name and a time.
      {"signed for another file name",
       signed_with_comment("timestamp:1700000100\tfile:Other.AppImage")},
      {"signed for the name in other letter case",
       signed_with_comment("timestamp:1700000100\tfile:setup.appimage")},
      {"signed before this build's release",
       signed_with_comment("timestamp:1699999999\tfile:Setup.AppImage")},
      {"a comment without a timestamp", signed_with_comment("file:Setup.AppImage")},
      {"a comment without a file name", signed_with_comment("timestamp:1700000100")},
      {"a comment naming two files",
       signed_with_comment("timestamp:1700000100\tfile:Other.AppImage\tfile:Setup.AppImage")},
      {"a timestamp that is no number", signed_with_comment("timestamp:17e8\tfile:Setup.AppImage")},
      {"empty text", ""},
      {"a text over the size limit", padded},
      {"bytes that are not UTF-8, even where unsigned",
       replace(good, "untrusted comment: ", "untrusted comment: \xff")},
      {"a missing untrusted comment line", good.substr(good.find('\n') + 1)},
      {"a fifth line", good + "\n"},
      {"the trusted comment line without its prefix", replace(good, "trusted comment: ", "")},
      {"white space inside the base64", replace(good, "\nRU", "\nR U")},
      {"a signature line four characters too long", replace(good, "\ntrusted", "AAAA\ntrusted")},
      {"the public key instead of a signature", read_file(temp_.path() / "release.pub")},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(verdict(test.text), "bad signature") << test.name;
  }
  // The controls: the unaltered text, one made exactly at the release time,
  // and the padding just within the limit.
  EXPECT_EQ(verdict(good), "valid");
  // The release time itself is still accepted, and the two fields may come in either order.
  EXPECT_EQ(verdict(signed_with_comment("file:Setup.AppImage\ttimestamp:1700000000")), "valid");
  // Takes out as many x as the unpadded text is long, which leaves exactly kMaxSignatureTextBytes.
  padded.erase(padded.find('x'), padded.size() - kMaxSignatureTextBytes);
  ASSERT_EQ(padded.size(), kMaxSignatureTextBytes);
  EXPECT_EQ(verdict(padded), "valid");
}

// Only the Ed25519 signature is signed, not its algorithm tag: relabelled as
// over the raw bytes, the signature of an installer is one over its 64-byte
// hash, which anyone could hand over as the installer.
TEST_F(InstallerSignatureTest, APrehashedSignatureRelabelledRawDoesNotPassForItsHash) {
  const std::string signature = key_.sign(installer_);
  std::string hash(crypto_generichash_BYTES_MAX, '\0');
  const std::string bytes = installer_bytes();
  // Hashed without a key to 64 bytes, the value that a prehashed minisign signature signs.
  crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                     0);
  // The hash takes the installer's place on disk, so the signature is now a correct one over the
  // file's raw bytes.
  write_file(installer_, hash);
  // The Ed25519 arithmetic would accept this pair, so the refusal has to come from the tag.
  EXPECT_EQ(verdict(with_signature_line(signature, [](std::string& b) { b[1] = 'd'; })),
            "bad signature");
  // Under its own tag the file is hashed again, and the hash of the hash is not what was signed.
  EXPECT_EQ(verdict(signature), "bad signature");
}

// While the release key is rotated the build carries the old and the new one.
TEST_F(InstallerSignatureTest, EitherOfTwoReleaseKeysSigns) {
  const MinisignKey next(temp_.path(), "next");
  const MinisignKey stranger(temp_.path(), "stranger");
  // The keys take the route through the text form, with a comma and a blank between them.
  const auto keys = parse_release_keys(key_.public_line() + ", " + next.public_line());
  ASSERT_TRUE(keys.has_value());
  trust_.keys = *keys;
  EXPECT_EQ(verify(key_.sign(installer_)).value(), key_.release_key().key_id);
  EXPECT_EQ(verify(next.sign(installer_)).value(), next.release_key().key_id);
  const auto refused = verify(stranger.sign(installer_));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().error, "bad signature");
  // No trusted key matches this id. It is taken from the signature's own line and says only which
  // key the signature claims.
  EXPECT_EQ(refused.error().key_id, stranger.release_key().key_id);  // named in the log

  // With its key gone from the list, a signature that was valid a moment ago is treated like a
  // stranger's.
  trust_.keys = {next.release_key()};  // the old key retired
  EXPECT_EQ(verdict(key_.sign(installer_)), "bad signature");
}

TEST_F(InstallerSignatureTest, AFailedReadIsTheSystemError) {
  EXPECT_EQ(verdict(key_.sign(installer_)), "valid");
  // Opening for writing succeeds, but reading then fails with EBADF, number 9. The caller sees the
  // system's error, so an unreadable file is not mistaken for a bad signature.
  EXPECT_EQ(verify(key_.sign(installer_), O_WRONLY).error().error,
            "Bad file descriptor (os error 9)");
}

TEST_F(InstallerSignatureTest, Base64WithBytesOutsideAsciiIsNoSignature) {
  // Two base64 characters of the signature line replaced by one two-byte
  // UTF-8 character: the line keeps its length and libsodium's decoder alone
  // would take the bytes for base64.
  const std::string good = key_.sign(installer_);
  // The control: before the change the text parses.
  ASSERT_TRUE(parse_installer_signature(good).has_value());
  std::vector<std::string> lines = lines_of(good);
  for (std::size_t line : {1u, 3u}) {
    std::vector<std::string> altered = lines;
    altered[line].replace(4, 2, "\xc6\xa7");
    EXPECT_FALSE(parse_installer_signature(join_lines(altered)).has_value()) << altered[line];
  }
  std::string key_line = key_.public_line();
  // The public key's line is held to the same rule.
  EXPECT_FALSE(parse_release_key(key_line.replace(4, 2, "\xc6\xa7")).has_value());
}

// The last byte of the array is the most significant: a final 0xEE becomes the first two digits,
// while a final 0x0E gives just "E" and 15 digits in all. An id of zero still gives one digit.
TEST(ReleaseKey, TheIdIsWrittenAsMinisignWritesIt) {
  // minisign prints the little-endian number in hex without leading zeros.
  const struct {
    KeyId id;
    const char* text;
  } cases[] = {
      {{0xB6, 0xAA, 0x17, 0x2F, 0xF2, 0x81, 0x39, 0xEE}, "EE3981F22F17AAB6"},
      {{0xB6, 0xAA, 0x17, 0x2F, 0xF2, 0x81, 0x39, 0x0E}, "E3981F22F17AAB6"},
      {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(key_id_text(c.id), c.text);
}

TEST(ReleaseKey, OneOrTwoBase64LinesOfMinisignPublicKeysAreTheKeys) {
  TempDir temp;
  const MinisignKey key(temp.path(), "release");
  const MinisignKey next(temp.path(), "next");
  const std::string line = key.public_line();
  const std::string file = read_file(temp.path() / "release.pub");

  const auto parsed = parse_release_key(line);
  ASSERT_TRUE(parsed.has_value());
  // 42 bytes: the tag in 2, the key id in 8 and the public key in 32.
  const std::string bytes = decode(line);
  EXPECT_EQ(std::string(parsed->key_id.begin(), parsed->key_id.end()), bytes.substr(2, 8));
  EXPECT_EQ(std::string(parsed->public_key.begin(), parsed->public_key.end()), bytes.substr(10));
  // The id as minisign names the key in the file's first line.
  EXPECT_EQ(file.substr(0, file.find('\n')),
            "untrusted comment: minisign public key " + key_id_text(parsed->key_id));

  std::string prehash_tagged = bytes;
  // A public key bears the tag with the small 'd'; the prehashed one belongs to signatures.
  prehash_tagged[1] = 'D';
  // Both parsers refuse each text: nothing, the whole .pub file with its comment line, stray white
  // space, 55 or 60 characters where 56 are due, the wrong tag, and 41 bytes.
  for (const std::string& not_a_key :
       {std::string(), file, line + "\n", " " + line, line.substr(0, 55), line + "AAAA",
        encode(prehash_tagged), encode(bytes.substr(0, 41))}) {
    EXPECT_FALSE(parse_release_key(not_a_key).has_value()) << not_a_key;
    EXPECT_FALSE(parse_release_keys(not_a_key).has_value()) << not_a_key;
  }

  const std::string second = next.public_line();
  // The two keys with `separator` between them.
  auto both_with = [&](const char* separator) {
    // Appends to a copy, because `line` is used again for the other separators.
    return std::string(line).append(separator) + second;
  };
  // One comma, with or without blanks around it, or white space alone separates two keys. Their
  // order is kept.
  for (const char* separator : {",", " ", "\t", ", ", " , "}) {
    const auto both = parse_release_keys(both_with(separator));
    ASSERT_TRUE(both.has_value()) << separator;
    ASSERT_EQ(both->size(), 2u);
    EXPECT_EQ((*both)[0].key_id, parsed->key_id);
    EXPECT_EQ((*both)[1].key_id, next.release_key().key_id);
  }
  EXPECT_EQ(parse_release_keys(line).value().size(), 1u);
  // Refused are a comma with no key on one side, two commas, keys run together into 112
  // characters, a newline as separator, and a third key, since two are the most.
  for (const std::string& refused :
       {line + ",", "," + line, both_with(",,"), both_with(", ,"), both_with(""), both_with("\n"),
        both_with(",").append(",").append(line)}) {
    EXPECT_FALSE(parse_release_keys(refused).has_value()) << refused;
  }
}

}  // namespace
}  // namespace orvik::update
