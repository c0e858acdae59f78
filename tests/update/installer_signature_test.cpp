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
#include "update_test_support.h"

namespace orvik::update {
namespace {

namespace fs = std::filesystem;
using testing::MinisignKey;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Larger than one read block, so that the hash is fed in several pieces.
std::string installer_bytes() {
  std::string bytes(600 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 2654435761u >> 13);
  return bytes;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::string decode(const std::string& base64) {
  std::string bytes(base64.size(), '\0');
  std::size_t length = 0;
  EXPECT_EQ(
      sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.data(),
                        base64.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
      0);
  bytes.resize(length);
  return bytes;
}

std::string encode(const std::string& bytes) {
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
  std::string bytes = decode(lines.at(1));
  edit(bytes);
  lines[1] = encode(bytes);
  return join_lines(lines);
}

class InstallerSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override { write_file(installer_, installer_bytes()); }

  base::Expected<base::Ok, std::string> verify(const std::string& text, int flags = O_RDONLY) {
    base::UniqueFd fd(::open(installer_.c_str(), flags | O_CLOEXEC));
    EXPECT_TRUE(fd.valid());
    return verify_installer(fd.get(), key_.release_key(), text);
  }

  std::string verdict(const std::string& text) {
    auto verified = verify(text);
    return verified ? "valid" : verified.error();
  }

  TempDir temp_;
  fs::path installer_ = temp_.path() / "Setup.AppImage";
  MinisignKey key_{temp_.path(), "release"};
};

TEST_F(InstallerSignatureTest, MinisignSignaturesOfBothKindsAreValid) {
  for (const std::vector<std::string>& kind : {std::vector<std::string>{},  // prehashed "ED"
                                               std::vector<std::string>{"-l"}}) {
    const std::string signature = key_.sign(installer_, kind);
    SCOPED_TRACE(signature);
    EXPECT_EQ(verdict(signature), "valid");
    // As a panel might pass the file on: CRLF line ends, no final line end.
    EXPECT_EQ(verdict(join_lines(lines_of(signature), "\r\n")), "valid");
    EXPECT_EQ(verdict(signature.substr(0, signature.size() - 1)), "valid");

    // The file is read from its start whatever the descriptor's offset.
    base::UniqueFd fd(::open(installer_.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::lseek(fd.get(), 0, SEEK_END), static_cast<off_t>(installer_bytes().size()));
    EXPECT_TRUE(verify_installer(fd.get(), key_.release_key(), signature).has_value());
    EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), static_cast<off_t>(installer_bytes().size()));
  }
}

TEST_F(InstallerSignatureTest, AlteredInstallersAreRefused) {
  for (const std::vector<std::string>& kind :
       {std::vector<std::string>{}, std::vector<std::string>{"-l"}}) {
    const std::string signature = key_.sign(installer_, kind);
    std::string bytes = installer_bytes();
    bytes[bytes.size() / 2] ^= 0x01;
    write_file(installer_, bytes);
    EXPECT_EQ(verdict(signature), "bad signature");
    write_file(installer_, installer_bytes() + "x");  // one byte appended
    EXPECT_EQ(verdict(signature), "bad signature");
    write_file(installer_, installer_bytes());
    EXPECT_EQ(verdict(signature), "valid");
  }
}

TEST_F(InstallerSignatureTest, AlteredOrForeignSignaturesAreRefused) {
  const std::string good = key_.sign(installer_, {"-t", "release 2.0"});
  const std::string legacy = key_.sign(installer_, {"-l"});
  const fs::path other_file = temp_.path() / "other.AppImage";
  write_file(other_file, "another installer");
  const MinisignKey other_key(temp_.path(), "other");
  const std::string by_other_key = other_key.sign(installer_);
  const std::string key_id = decode(lines_of(good)[1]).substr(2, kKeyIdBytes);
  std::string padded = good;
  padded.insert(padded.find('\n'), kMaxSignatureTextBytes, 'x');  // in the unsigned comment

  auto flip_char = [](const std::string& text, std::size_t line, std::size_t column) {
    std::vector<std::string> lines = lines_of(text);
    char& c = lines.at(line).at(column);
    c = c == 'A' ? 'B' : 'A';
    return join_lines(lines);
  };
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };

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
      {"a raw-bytes signature labelled prehashed",
       with_signature_line(legacy, [](std::string& b) { b[1] = 'D'; })},
      {"a prehashed signature labelled raw bytes",
       with_signature_line(good, [](std::string& b) { b[1] = 'd'; })},
      {"an unknown algorithm", with_signature_line(good, [](std::string& b) { b[1] = 'X'; })},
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
  // The controls: the unaltered texts, and the padding just within the limit.
  EXPECT_EQ(verdict(good), "valid");
  EXPECT_EQ(verdict(legacy), "valid");
  padded.erase(padded.find('x'), padded.size() - kMaxSignatureTextBytes);
  ASSERT_EQ(padded.size(), kMaxSignatureTextBytes);
  EXPECT_EQ(verdict(padded), "valid");
}

TEST_F(InstallerSignatureTest, AFailedReadIsTheSystemError) {
  for (const std::vector<std::string>& kind :
       {std::vector<std::string>{}, std::vector<std::string>{"-l"}}) {
    const std::string signature = key_.sign(installer_, kind);
    EXPECT_EQ(verify(signature, O_WRONLY).error(), "Bad file descriptor (os error 9)");
  }
}

TEST_F(InstallerSignatureTest, Base64WithBytesOutsideAsciiIsNoSignature) {
  // Two base64 characters of the signature line replaced by one two-byte
  // UTF-8 character: the line keeps its length and libsodium's decoder alone
  // would take the bytes for base64.
  const std::string good = key_.sign(installer_);
  ASSERT_TRUE(parse_installer_signature(good).has_value());
  std::vector<std::string> lines = lines_of(good);
  for (std::size_t line : {1u, 3u}) {
    std::vector<std::string> altered = lines;
    altered[line].replace(4, 2, "\xc6\xa7");
    EXPECT_FALSE(parse_installer_signature(join_lines(altered)).has_value()) << altered[line];
  }
  std::string key_line = key_.public_line();
  EXPECT_FALSE(parse_release_key(key_line.replace(4, 2, "\xc6\xa7")).has_value());
}

TEST(ReleaseKey, OnlyTheBase64LineOfAMinisignPublicKeyIsAKey) {
  TempDir temp;
  const MinisignKey key(temp.path(), "release");
  const std::string line = key.public_line();
  const std::string file = read_file(temp.path() / "release.pub");

  const auto parsed = parse_release_key(line);
  ASSERT_TRUE(parsed.has_value());
  const std::string bytes = decode(line);
  EXPECT_EQ(std::string(parsed->key_id.begin(), parsed->key_id.end()), bytes.substr(2, 8));
  EXPECT_EQ(std::string(parsed->public_key.begin(), parsed->public_key.end()), bytes.substr(10));

  std::string prehash_tagged = bytes;
  prehash_tagged[1] = 'D';
  for (const std::string& not_a_key :
       {std::string(), file, line + "\n", " " + line, line.substr(0, 55), line + "AAAA",
        encode(prehash_tagged), encode(bytes.substr(0, 41))}) {
    EXPECT_FALSE(parse_release_key(not_a_key).has_value()) << not_a_key;
  }
}

}  // namespace
}  // namespace orvik::update
