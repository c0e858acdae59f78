// The shell's private files in the data directory: what is read as one, what
// counts as absent (with one warning), and that a write replaces whatever was
// planted at the path instead of writing through it.

#include "shell/support/private_file.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "base/unique_fd.h"

namespace {

using namespace std::chrono_literals;
using orvik::testing::read_file;
using orvik::testing::TempDir;
using orvik::testing::write_file;

// The shell's warnings while it lives.
class Warnings {
 public:
  Warnings() { handler_ = g_log_set_handler("shell", G_LOG_LEVEL_WARNING, on_message, &messages_); }
  Warnings(const Warnings&) = delete;
  Warnings& operator=(const Warnings&) = delete;
  ~Warnings() { g_log_remove_handler("shell", handler_); }
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  static void on_message(const char*, GLogLevelFlags, const char* message, gpointer data) {
    static_cast<std::vector<std::string>*>(data)->push_back(message);
  }
  guint handler_ = 0;
  std::vector<std::string> messages_;
};

// What was read, short enough for a failure message.
std::string shown(const std::optional<std::string>& text) {
  if (!text) return "nothing";
  return std::to_string(text->size()) + " bytes \"" + text->substr(0, 20) + "\"";
}

// Reads on a thread of its own, so that a read that blocks fails the test
// instead of holding it: after the limit the FIFO gets a writer that goes at
// once, which ends any read waiting on it.
std::optional<std::string> read_within_limit(const std::filesystem::path& path) {
  auto reading =
      std::async(std::launch::async, [&] { return shell::read_private_file(path.string()); });
  if (reading.wait_for(2s) == std::future_status::ready) return reading.get();
  ADD_FAILURE() << "reading " << path << " blocked";
  base::UniqueFd writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  writer.reset();
  return reading.get();
}

TEST(PrivateFile, ReadsOnlyARegularFileOfItsOwn) {
  TempDir dir;
  const auto outside = dir.path() / "outside";
  write_file(outside, "notifications allow https://forged.example\n");

  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> plant;
    std::optional<std::string> read;
    std::size_t warnings;
  };
  const Case cases[] = {
      {"a file", [](const auto& p) { write_file(p, "1.25\n"); }, "1.25\n", 0},
      {"an empty file", [](const auto& p) { write_file(p, ""); }, "", 0},
      {"a file of the largest size",
       [](const auto& p) { write_file(p, std::string(shell::kPrivateFileLimit, 'x')); },
       std::string(shell::kPrivateFileLimit, 'x'), 0},
      {"nothing", [](const auto&) {}, std::nullopt, 0},
      {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, std::nullopt, 1},
      {"a symbolic link to a file",
       [&](const auto& p) { std::filesystem::create_symlink(outside, p); }, std::nullopt, 1},
      {"a dangling symbolic link",
       [&](const auto& p) { std::filesystem::create_symlink(dir.path() / "gone", p); },
       std::nullopt, 1},
      {"a directory", [](const auto& p) { std::filesystem::create_directory(p); }, std::nullopt, 1},
      {"a file one byte too large",
       [](const auto& p) { write_file(p, std::string(shell::kPrivateFileLimit + 1, 'x')); },
       std::nullopt, 1},
      {"a huge sparse file",
       [](const auto& p) {
         write_file(p, "");
         std::filesystem::resize_file(p, std::uintmax_t{80} << 20);
       },
       std::nullopt, 1},
  };
  int index = 0;
  for (const auto& c : cases) {
    const auto path = dir.path() / ("private-" + std::to_string(index++));
    c.plant(path);
    Warnings warnings;
    const auto read = read_within_limit(path);
    EXPECT_TRUE(read == c.read) << c.what << ": read " << shown(read);
    EXPECT_EQ(warnings.messages().size(), c.warnings) << c.what;
    if (c.warnings == 1 && warnings.messages().size() == 1) {
      EXPECT_NE(warnings.messages()[0].find(path.string()), std::string::npos)
          << warnings.messages()[0];
    }
  }
  EXPECT_EQ(read_file(outside), "notifications allow https://forged.example\n");
}

TEST(PrivateFile, WritesWholePrivateFilesInPlaceOfWhatWasPlanted) {
  TempDir dir;
  const auto outside = dir.path() / "outside";
  write_file(outside, "kept");
  const auto linked = dir.path() / "linked";
  std::filesystem::create_symlink(outside, linked);
  const auto fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto plain = dir.path() / "plain";
  write_file(plain, "old");
  ::chmod(plain.c_str(), 0644);

  for (const auto& path : {linked, fifo, plain}) {
    ASSERT_TRUE(shell::write_private_file(path.string(), "1.5\n")) << path;
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << path;
    EXPECT_EQ(status.st_mode & 07777, 0600u) << path;
    EXPECT_EQ(shell::read_private_file(path.string()), "1.5\n") << path;
  }
  EXPECT_EQ(read_file(outside), "kept");

  // What could not be read back is not written.
  EXPECT_FALSE(
      shell::write_private_file(plain.string(), std::string(shell::kPrivateFileLimit + 1, 'x')));
  EXPECT_TRUE(read_file(plain) == "1.5\n") << shown(read_file(plain));
}

}  // namespace
