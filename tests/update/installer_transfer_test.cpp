/*
 * Drives an installer download from the outside: begin prepares a file in a private directory
 * under TMPDIR, and chunk decodes base64 onto its end and sends a progress event. An UpdateSlot
 * carries the path, count and total from one call to the next, so a chunk needs an earlier begin
 * on the same slot. The fixture points TMPDIR at a scratch directory, and many tests plant files,
 * links or modes there first. Results are read back from the disk, the recorded events and the
 * slot, so a refused call can be shown to have changed nothing.
 */
#include "update/installer_transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "../support/skip_or_fail.h"
#include "update/update_directory.h"
#include "update_test_support.h"

namespace orvik::update {
namespace {

namespace fs = std::filesystem;
using testing::encode_base64;
using testing::read_file;
using testing::RecordingAppHandle;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

class InstallerTransferTest : public ::testing::Test {
 protected:
  fs::path update_dir() const { return temp_.path() / "orvik-update"; }

  // Must stay above tmpdir_: members are initialised in declaration order, and that initialiser
  // reads temp_.path().
  TempDir temp_;
  ScopedEnv tmpdir_{"TMPDIR", temp_.path().string()};
  UpdateSlot slot_;
  RecordingAppHandle app_;
};

TEST_F(InstallerTransferTest, StreamsChunksIntoTheCleanedFileWithProgress) {
  // The folders and the space are dropped from the name, so the file lands directly in the update
  // directory.
  base::Expected<std::string, std::string> path = begin(slot_, "../../x/Setup 1.2.AppImage", 6);
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, (update_dir() / "Setup1.2.AppImage").string());
  EXPECT_EQ(fs::file_size(*path), 0u);

  // QUJD is base64 for ABC. The value returned is the running total of decoded bytes, not the size
  // of this chunk.
  EXPECT_EQ(chunk(slot_, "QUJD", app_).value(), 3u);
  EXPECT_EQ(chunk(slot_, "", app_).value(), 3u);  // still reported
  // REVG is DEF; the line break after it is ignored instead of being refused as bad base64.
  EXPECT_EQ(chunk(slot_, "REVG\n", app_).value(), 6u);
  EXPECT_EQ(chunk(slot_, "Rw==", app_).value(), 7u);  // beyond total is fine
  EXPECT_EQ(read_file(*path), "ABCDEFG");

  std::vector<std::string> payloads;
  for (const auto& event : app_.events()) {
    EXPECT_EQ(event.event, "orvik://update-progress");
    payloads.push_back(event.payload);
  }
  // 3 of 6 bytes is 50 percent. The empty chunk repeats that payload, and 7 of 6 stays at 100
  // while received keeps the true count.
  EXPECT_EQ(payloads, (std::vector<std::string>{
                          R"({"received":3,"total":6,"percent":50})",
                          R"({"received":3,"total":6,"percent":50})",
                          R"({"received":6,"total":6,"percent":100})",
                          R"({"received":7,"total":6,"percent":100})",
                      }));
  std::lock_guard<std::mutex> guard(slot_.lock);
  EXPECT_EQ(slot_.received, 7u);
  EXPECT_EQ(slot_.total, 6u);
}

TEST_F(InstallerTransferTest, AnEventThatCannotBeSentDoesNotFailTheChunk) {
  ASSERT_TRUE(begin(slot_, "setup.deb", std::nullopt).has_value());
  // The handle still records the event and only returns false from emit, which is why one event is
  // counted below.
  app_.fail_emits();
  EXPECT_EQ(chunk(slot_, "QUJD", app_).value(), 3u);
  EXPECT_EQ(app_.events().size(), 1u);
}

// A missing total is stored as 0, and a total of 0 gives -1 instead of a division by zero.
TEST_F(InstallerTransferTest, WithoutTotalPercentIsMinusOne) {
  ASSERT_TRUE(begin(slot_, "a.deb", std::nullopt).has_value());
  ASSERT_TRUE(chunk(slot_, "QUJD", app_).has_value());
  EXPECT_EQ(app_.events().at(0).payload, R"({"received":3,"total":0,"percent":-1})");
}

TEST_F(InstallerTransferTest, SecondBeginTruncatesTheSameFileAndRemovesAnother) {
  const std::string first = begin(slot_, "a.deb", std::nullopt).value();
  ASSERT_TRUE(chunk(slot_, "QUJD", app_).has_value());

  const std::string other = begin(slot_, "b.deb", 100).value();
  // QQ is the letter A without its padding, so unpadded base64 is accepted too. It also leaves one
  // byte in b.deb for the next begin to truncate.
  ASSERT_TRUE(chunk(slot_, "QQ", app_).has_value());
  EXPECT_FALSE(fs::exists(first));  // forgotten, so left by an earlier update

  ASSERT_EQ(begin(slot_, "b.deb", std::nullopt).value(), other);
  EXPECT_EQ(fs::file_size(other), 0u);
  // The result would be 4 if the byte from before the second begin were still counted.
  EXPECT_EQ(chunk(slot_, "QUJD", app_).value(), 3u);  // counting restarted
  EXPECT_EQ(read_file(other), "ABC");
}

TEST_F(InstallerTransferTest, ABeginOfARunnableNameLeavesItNotRunnable) {
  const std::string path = begin(slot_, "Setup.AppImage", 3).value();
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);  // as a hand-off leaves it
  ASSERT_EQ(begin(slot_, "Setup.AppImage", 3).value(), path);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // No execute bit may be left for owner, group or others, while the owner must still be able to
  // read and write the file for the chunks to come.
  EXPECT_EQ(status.st_mode & 0111, 0u);
  EXPECT_EQ(status.st_mode & 0600, 0600u);
}

// What a begin clears away: installers of earlier updates, and nothing else.
// Another copy of the shell may be streaming into the same directory; links
// are removed as links at most, never followed.
TEST_F(InstallerTransferTest, BeginRemovesOnlyInstallersThatNoDownloadIsFilling) {
  // A second slot in the same process plays the other copy. It has a download open, so its file
  // must outlive the begin on slot_.
  UpdateSlot other_copy;
  const std::string running = begin(other_copy, "running.AppImage", std::nullopt).value();
  ASSERT_TRUE(chunk(other_copy, "QUJD", app_).has_value());
  const fs::path victim = temp_.path() / "victim.deb";
  write_file(victim, "precious");
  write_file(update_dir() / "old.AppImage", "an earlier installer");
  // The capital letters show that the ending is matched without regard to case.
  write_file(update_dir() / "Setup-1.0.EXE", "an earlier installer");
  write_file(update_dir() / "notes.txt", "not an installer");
  // The link and the folder both carry an installer's ending, so the name alone must not be enough
  // for removal.
  fs::create_symlink(victim, update_dir() / "link.deb");
  fs::create_directory(update_dir() / "folder.deb");

  const std::string path = begin(slot_, "new.AppImage", std::nullopt).value();
  EXPECT_FALSE(fs::exists(update_dir() / "old.AppImage"));
  EXPECT_FALSE(fs::exists(update_dir() / "Setup-1.0.EXE"));
  EXPECT_EQ(read_file(update_dir() / "notes.txt"), "not an installer");
  EXPECT_TRUE(fs::is_symlink(update_dir() / "link.deb"));
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_TRUE(fs::is_directory(update_dir() / "folder.deb"));
  EXPECT_TRUE(fs::is_regular_file(path));
  // 6 means the other copy's count and file both went on from its first three bytes.
  EXPECT_EQ(chunk(other_copy, "REVG", app_).value(), 6u);
  EXPECT_EQ(read_file(running), "ABCDEF");

  // Once the other copy has moved on, its file is an earlier one too.
  ASSERT_TRUE(begin(other_copy, "next.deb", std::nullopt).has_value());
  EXPECT_FALSE(fs::exists(running));
  EXPECT_TRUE(fs::is_regular_file(path));  // still being filled here
}

TEST_F(InstallerTransferTest, RefusedRequestsChangeNothing) {
  EXPECT_EQ(chunk(slot_, "QUJD", app_).error(), "no download in progress");
  // The characters - and _ belong to the URL-safe alphabet, which is not accepted. No download is
  // open here either, so the error text shows which check runs first.
  EXPECT_EQ(chunk(slot_, "QQ-_", app_).error(), "bad base64");  // decoding comes first
  EXPECT_EQ(begin(slot_, "app.rpm", 1).error(), "unsupported installer kind");
  // Nothing is left after the last slash, so there is no file name to use.
  EXPECT_EQ(begin(slot_, "downloads/", 1).error(), "bad installer name");
  EXPECT_FALSE(fs::exists(update_dir()));  // refused names create nothing

  const std::string path = begin(slot_, "a.deb", 9).value();
  ASSERT_TRUE(chunk(slot_, "QUJD", app_).has_value());
  // The first four characters are valid, yet none of them may be written: the file must still read
  // ABC and no second event may appear.
  EXPECT_EQ(chunk(slot_, "QUJD!", app_).error(), "bad base64");
  EXPECT_EQ(begin(slot_, "b.txt", 1).error(), "unsupported installer kind");
  EXPECT_EQ(read_file(path), "ABC");
  EXPECT_EQ(app_.events().size(), 1u);
  std::lock_guard<std::mutex> guard(slot_.lock);
  // The refused begin for b.txt must leave the download of a.deb as it was, with its path, count
  // and total.
  EXPECT_EQ(slot_.path, path);
  EXPECT_EQ(slot_.received, 3u);
  EXPECT_EQ(slot_.total, 9u);
}

TEST_F(InstallerTransferTest, DeletedInstallerFailsTheNextChunkAndKeepsTheCount) {
  const std::string path = begin(slot_, "a.deb", std::nullopt).value();
  ASSERT_TRUE(chunk(slot_, "QUJD", app_).has_value());
  fs::remove(path);

  // The text is that of ENOENT. The failed chunk sends no event, and received stays at 3.
  EXPECT_EQ(chunk(slot_, "QUJD", app_).error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(path));  // a chunk never creates the file
  EXPECT_EQ(app_.events().size(), 1u);
  std::lock_guard<std::mutex> guard(slot_.lock);
  EXPECT_EQ(slot_.received, 3u);
}

TEST_F(InstallerTransferTest, CreatesPrivateDirectoryWithParentsAndReusesIt) {
  const fs::path nested = temp_.path() / "a" / "b";
  // Replaces the fixture's TMPDIR until the test ends. Neither a nor b exists yet, and the slash
  // at the end must not show up doubled in the path.
  ScopedEnv tmpdir("TMPDIR", nested.string() + "/");
  const std::string path = begin(slot_, "a.deb", std::nullopt).value();
  EXPECT_EQ(path, (nested / "orvik-update" / "a.deb").string());
  EXPECT_EQ(fs::status(nested / "orvik-update").permissions(), fs::perms::owner_all);

  // The second begin finds the directory already there and must not empty it: a file that is no
  // installer stays.
  write_file(nested / "orvik-update" / "notes.txt", "kept");
  EXPECT_TRUE(begin(slot_, "b.deb", std::nullopt).has_value());
  EXPECT_EQ(read_file(nested / "orvik-update" / "notes.txt"), "kept");
}

// The installer file and the folders above the update directory take the
// umask as any program's files do; the update directory itself is private
// whatever the umask.
TEST_F(InstallerTransferTest, ModesOfTheInstallerAndItsDirectories) {
  // Files start from 0666 and folders from 0777, less the umask: with 022 that gives 0644 and
  // 0755. The update directory is expected to be 0700 in each row.
  const struct {
    ::mode_t umask;
    fs::perms installer;
    fs::perms parent;
  } cases[] = {
      {022, static_cast<fs::perms>(0644), static_cast<fs::perms>(0755)},
      {077, static_cast<fs::perms>(0600), static_cast<fs::perms>(0700)},
      {0, static_cast<fs::perms>(0666), static_cast<fs::perms>(0777)},
  };
  int round = 0;
  for (const auto& c : cases) {
    // A fresh parent for each round, so that the folders are created under that round's umask and
    // not found ready-made.
    const fs::path parent = temp_.path() / ("umask-" + std::to_string(round++));
    ScopedEnv tmpdir("TMPDIR", (parent / "tmp").string());
    // The umask belongs to the whole process, so it is put back before the first assertion, which
    // could otherwise leave the test with it still changed.
    const ::mode_t previous = ::umask(c.umask);
    auto path = begin(slot_, "a.deb", std::nullopt);
    ::umask(previous);
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(fs::status(*path).permissions(), c.installer) << std::oct << c.umask;
    EXPECT_EQ(fs::status(parent / "tmp" / "orvik-update").permissions(), fs::perms::owner_all)
        << std::oct << c.umask;
    EXPECT_EQ(fs::status(parent / "tmp").permissions(), c.parent) << std::oct << c.umask;
  }
}

// An unset TMPDIR falls back to /tmp, but an empty one is taken as it stands and gives a relative
// path. The inner blocks end each setting before the next one starts.
TEST(UpdateDirectoryPathTest, FollowsTmpdir) {
  {
    ScopedEnv unset("TMPDIR", std::nullopt);
    EXPECT_EQ(update_directory_path(), "/tmp/orvik-update");
  }
  {
    ScopedEnv empty("TMPDIR", "");
    EXPECT_EQ(update_directory_path(), "orvik-update");
  }
  ScopedEnv set("TMPDIR", "/var/tmp");
  EXPECT_EQ(update_directory_path(), "/var/tmp/orvik-update");
}

TEST_F(InstallerTransferTest, EmptyTmpdirUsesTheWorkingDirectory) {
  ScopedEnv empty("TMPDIR", "");
  const fs::path previous = fs::current_path();
  // The working directory is shared by the whole process, so it is restored right after begin,
  // before an assertion can return early.
  fs::current_path(temp_.path());
  base::Expected<std::string, std::string> path = begin(slot_, "a.deb", std::nullopt);
  fs::current_path(previous);
  ASSERT_TRUE(path.has_value()) << path.error();
  // The answer stays relative, so it leads to the file only from the directory begin ran in; the
  // next check therefore uses the full path.
  EXPECT_EQ(*path, "orvik-update/a.deb");
  EXPECT_TRUE(fs::is_regular_file(update_dir() / "a.deb"));
}

TEST_F(InstallerTransferTest, PathBytesThatAreNotUtf8AreReplacedInTheAnswerOnly) {
  // The byte FF never occurs in UTF-8. The answer shows U+FFFD in its place, so that string does
  // not name the file on disk.
  const fs::path odd = temp_.path() / "t\xFFmp";
  ScopedEnv tmpdir("TMPDIR", odd.string());
  EXPECT_EQ(begin(slot_, "a.deb", std::nullopt).value(),
            (temp_.path() / "t\xEF\xBF\xBDmp" / "orvik-update" / "a.deb").string());
  EXPECT_TRUE(fs::is_regular_file(odd / "orvik-update" / "a.deb"));
  ASSERT_TRUE(chunk(slot_, "QUJD", app_).has_value());  // the slot keeps the real bytes
  EXPECT_EQ(read_file(odd / "orvik-update" / "a.deb"), "ABC");
}

// Someone else's object under our directory's name must never be used.
class UnsafeUpdateDirectoryTest : public InstallerTransferTest {
 protected:
  // Call it only on a slot without a download: as RefusedRequestsChangeNothing shows, a refusal
  // can leave an earlier path in place, and the last check would then fail.
  void expect_begin_refused(const std::string& error) {
    EXPECT_EQ(begin(slot_, "a.deb", 3).error(), error);
    std::lock_guard<std::mutex> guard(slot_.lock);
    EXPECT_FALSE(slot_.path.has_value());
  }
};

TEST_F(UnsafeUpdateDirectoryTest, NonDirectoryGivesFileExists) {
  write_file(update_dir(), "not a directory");
  expect_begin_refused("File exists (os error 17)");
  EXPECT_EQ(read_file(update_dir()), "not a directory");

  fs::remove(update_dir());
  // A link to nothing also counts as an existing name. Its target must not be created through it.
  fs::create_symlink(temp_.path() / "missing", update_dir());
  expect_begin_refused("File exists (os error 17)");
  EXPECT_FALSE(fs::exists(temp_.path() / "missing"));
}

TEST_F(UnsafeUpdateDirectoryTest, SymbolicLinkToADirectoryIsRefused) {
  const fs::path victim = temp_.path() / "victim";
  fs::create_directory(victim);
  // The target is ours and private, so being reached through a link is the only ground left for
  // the refusal.
  fs::permissions(victim, fs::perms::owner_all);
  write_file(victim / "a.deb", "precious");
  fs::create_symlink(victim, update_dir());

  expect_begin_refused("unsafe update directory: it is a symbolic link");
  EXPECT_EQ(read_file(victim / "a.deb"), "precious");
}

// Ours but open to others: closed to them, and reused.
TEST_F(UnsafeUpdateDirectoryTest, OwnDirectoryOthersCanWriteIsMadePrivate) {
  for (fs::perms shared : {fs::perms::group_write, fs::perms::others_write}) {
    fs::create_directory(update_dir());
    // The modes tried are 0775 and 0757, each of which lets one more class of users write.
    fs::permissions(update_dir(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec | shared);
    write_file(update_dir() / "a.deb", "planted");
    EXPECT_EQ(begin(slot_, "a.deb", 3).value(), (update_dir() / "a.deb").string());
    EXPECT_EQ(fs::status(update_dir()).permissions(), fs::perms::owner_all);
    // The planted file has our own user as owner, so it is enough that its content is gone.
    EXPECT_EQ(read_file(update_dir() / "a.deb"), "");
    // The next round's directory has to be created anew with the other mode.
    fs::remove_all(update_dir());
  }
}

// What another user left in it while it was open is not kept as theirs.
TEST_F(UnsafeUpdateDirectoryTest, InstallerFileOfAnotherUserIsReplacedByOurOwn) {
  if (::geteuid() != 0) ORVIK_SKIP_OR_FAIL("handing a file to another user needs root");
  fs::create_directory(update_dir());
  fs::permissions(update_dir(), fs::perms::all);
  write_file(update_dir() / "a.deb", "planted");
  fs::permissions(update_dir() / "a.deb", static_cast<fs::perms>(0666));
  ASSERT_EQ(::chown((update_dir() / "a.deb").c_str(), 65534, 65534), 0);

  ASSERT_TRUE(begin(slot_, "a.deb", 3).has_value());
  struct stat status {};
  ASSERT_EQ(::stat((update_dir() / "a.deb").c_str(), &status), 0);
  // Root could simply truncate the planted file, but that would leave it with its old owner. The
  // owner check tells a new file from an emptied one.
  EXPECT_EQ(status.st_uid, ::geteuid());
  EXPECT_EQ(status.st_size, 0);
}

TEST_F(UnsafeUpdateDirectoryTest, DirectoryOfAnotherUserIsRefused) {
  if (::geteuid() != 0) ORVIK_SKIP_OR_FAIL("handing a directory to another user needs root");
  fs::create_directory(update_dir());
  // With mode 0700 nothing but the owner can be the reason for the refusal.
  fs::permissions(update_dir(), fs::perms::owner_all);
  ASSERT_EQ(::chown(update_dir().c_str(), 65534, 65534), 0);
  expect_begin_refused("unsafe update directory: it belongs to another user");
  EXPECT_TRUE(fs::is_empty(update_dir()));
}

TEST_F(UnsafeUpdateDirectoryTest, SymbolicLinkAtTheInstallerPathIsNeverFollowed) {
  const fs::path victim = temp_.path() / "victim.txt";
  write_file(victim, "precious");
  const std::string path = begin(slot_, "a.deb", std::nullopt).value();

  // Planted mid-download: the next chunk must not append through it.
  fs::remove(path);
  fs::create_symlink(victim, path);
  // ELOOP is what open reports when O_NOFOLLOW meets a link as the last part of the path.
  EXPECT_EQ(chunk(slot_, "QUJD", app_).error(), "Too many levels of symbolic links (os error 40)");

  // Planted before the begin: it must not truncate through it.
  EXPECT_EQ(begin(slot_, "a.deb", std::nullopt).error(),
            "Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(read_file(victim), "precious");
}

// Renamed after begin, the checked directory is still where chunks go; the
// name it had may now belong to a directory someone else made.
TEST_F(InstallerTransferTest, ChunksFollowTheCheckedDirectoryNotItsOldName) {
  // DeletedInstallerFailsTheNextChunkAndKeepsTheCount shows that the file is looked up again for a
  // chunk. Here that lookup must happen inside the directory begin checked, even after a rename.
  const std::string path = begin(slot_, "a.deb", std::nullopt).value();
  ASSERT_TRUE(chunk(slot_, "QUJD", app_).has_value());
  const fs::path moved = temp_.path() / "moved";
  fs::rename(update_dir(), moved);
  fs::create_directory(update_dir());
  // A file of the same name waits under the old path, so a chunk that went by path would succeed
  // in the wrong place; it must stay empty.
  write_file(update_dir() / "a.deb", "");

  EXPECT_EQ(chunk(slot_, "REVG", app_).value(), 6u);
  EXPECT_EQ(read_file(moved / "a.deb"), "ABCDEF");
  EXPECT_EQ(read_file(path), "");
}

}  // namespace
}  // namespace orvik::update
