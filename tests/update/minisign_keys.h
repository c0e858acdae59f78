#pragma once
// Real minisign key pairs and signatures for the tests, made by Debian's
// minisign in a scratch directory. A missing minisign fails the test that
// asked for it: the signature check is never tested against made-up data.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "base/child_process.h"
#include "update/installer_signature.h"

namespace orvik::update::testing {

inline bool run_minisign(std::vector<std::string> arguments) {
  base::ChildCommand command{"minisign",
                             std::move(arguments),
                             base::ProgramLookup::search_path,
                             base::ChildStream::null_device,
                             base::ChildStream::null_device,
                             base::ChildStream::inherit};
  auto ended = base::run_and_wait(command);
  EXPECT_TRUE(ended.has_value()) << "minisign cannot run: " << ended.error();
  return ended && ended->succeeded();
}

class MinisignKey {
 public:
  // An unencrypted key pair (-W), so that signing asks for no password.
  explicit MinisignKey(const std::filesystem::path& directory, const std::string& name)
      : public_file_(directory / (name + ".pub")), secret_file_(directory / (name + ".key")) {
    EXPECT_TRUE(
        run_minisign({"-G", "-W", "-p", public_file_.string(), "-s", secret_file_.string()}));
  }

  // The line ORVIK_UPDATE_PUBLIC_KEY takes: the second of the .pub file.
  std::string public_line() const {
    const std::string text = orvik::testing::read_file(public_file_);
    const std::size_t start = text.find('\n') + 1;
    return text.substr(start, text.find('\n', start) - start);
  }

  ReleaseKey release_key() const {
    auto key = parse_release_key(public_line());
    EXPECT_TRUE(key.has_value()) << public_line();
    return key.value_or(ReleaseKey{});
  }

  // The .minisig text for `file`; `extra` e.g. {"-l"} (legacy) or {"-t", comment}.
  std::string sign(const std::filesystem::path& file, std::vector<std::string> extra = {}) const {
    const std::filesystem::path signature = file.string() + ".minisig";
    std::vector<std::string> arguments{"-S",          "-s", secret_file_.string(), "-m",
                                       file.string(), "-x", signature.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    EXPECT_TRUE(run_minisign(std::move(arguments)));
    return orvik::testing::read_file(signature);
  }

 private:
  std::filesystem::path public_file_;
  std::filesystem::path secret_file_;
};

}  // namespace orvik::update::testing
