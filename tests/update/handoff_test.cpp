/*
 * Drives install() against real child processes: begin() and chunk() build a download, install()
 * hands it off, and a shell script in the installer's place writes what it saw to a marker file
 * that the test waits for. The fixture points TMPDIR at a fresh directory, so the update directory
 * and the marker lie side by side in it. The application handle records the exit requests, which
 * arrive from another thread after install() has returned. Refusals are compared by their exact
 * error text. The signed fixture sends the same downloads through install() with a release key and
 * a signature added.
 */
#include "update/handoff.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "log_capture.h"
#include "minisign_keys.h"
#include "update/installer_transfer.h"
#include "update_test_support.h"

namespace orvik::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::encode_base64;
using testing::LogCapture;
using testing::MinisignKey;
using testing::read_file;
using testing::RecordingAppHandle;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

// Waits for a file that a started child writes; children run on their own.
std::string wait_for_file(const fs::path& path) {
  // Polls every 10 ms for at most 10 s, so a child that never starts costs a failed comparison and
  // not a hung test run.
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    // With an error code, a failed lookup counts as "not there yet" and does not throw out of the
    // loop.
    std::error_code ignored;
    if (fs::exists(path, ignored)) {
      std::this_thread::sleep_for(50ms);  // let the writer finish its line
      return read_file(path);
    }
  }
  // No script here writes this text. It keeps a child that never ran apart from one that ran
  // without arguments, whose marker is an empty file.
  return "<never written>";
}

class HandoffTest : public ::testing::Test {
 protected:
  // Downloads `content` as `name` through the real begin and chunk.
  std::string download(const std::string& name, const std::string& content,
                       std::optional<std::uint64_t> total) {
    // With `total` as nullopt no size is announced, so install() has no total to compare the
    // received bytes with.
    std::string path = begin(slot_, name, total).value();
    // Progress events go to a handle of their own, which leaves app_ with only what install() does
    // to it.
    RecordingAppHandle progress_sink;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function that returns a string.
    EXPECT_TRUE(chunk(slot_, encode_base64(content), progress_sink).has_value());
    return path;
  }

  // A script that records its arguments, one per line, in `marker_`.
  std::string recording_script() const {
    // The lines go to a .tmp name and mv then puts the marker in place in one step, so a reader
    // cannot find half a list. The redirection belongs to the whole loop and creates the file even
    // when there are no arguments. Three arguments /S, /UPDATE and /R give "/S\n/UPDATE\n/R\n".
    // The marker's path stands in single quotes and so must not contain one.
    return "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + marker_.string() +
           ".tmp'\nmv '" + marker_.string() + ".tmp' '" + marker_.string() + "'\n";
  }

  // Throws if the file is missing, so call it only while the file is in place.
  fs::perms mode_of(const std::string& path) const { return fs::status(path).permissions(); }

  // temp_ has to stay the first member: tmpdir_ and marker_ are initialised from its path, and
  // members are destroyed in reverse order, so the directory object outlasts both.
  TempDir temp_;
  ScopedEnv tmpdir_{"TMPDIR", temp_.path().string()};
  fs::path marker_ = temp_.path() / "started-with";
  UpdateSlot slot_;
  std::shared_ptr<RecordingAppHandle> app_ = std::make_shared<RecordingAppHandle>();
};

// One slot is taken through successive states, and at each the error text shows which check
// answered first.
TEST_F(HandoffTest, ChecksRunInOrderAndStartNothing) {
  EXPECT_EQ(install(slot_, app_).error(), "no download in progress");

  // Nothing received yet, even with a size announced.
  const std::string path = begin(slot_, "a.AppImage", 1000).value();
  // 0 of 1000 bytes fails the announced total too, yet an empty download is reported as
  // incomplete.
  EXPECT_EQ(install(slot_, app_).error(), "incomplete download");

  RecordingAppHandle sink;
  ASSERT_TRUE(chunk(slot_, encode_base64(std::string(500, 'x')), sink).has_value());
  EXPECT_EQ(install(slot_, app_).error(), "size mismatch");
  // Chunks add up: 500 + 700 = 1200 bytes against 1000 announced, so too many bytes are refused
  // just like too few.
  ASSERT_TRUE(chunk(slot_, encode_base64(std::string(700, 'x')), sink).has_value());
  EXPECT_EQ(install(slot_, app_).error(), "size mismatch");  // more than announced

  // Changed outside the shell: the size check comes before the total check.
  write_file(path, "short");
  // The disk now holds 5 bytes, against 1200 counted and 1000 announced. Both comparisons would
  // fail, so the text reveals their order.
  EXPECT_EQ(install(slot_, app_).error(), "incomplete download");
  fs::remove(path);
  // A file that has vanished gets the same answer as one that is too short.
  EXPECT_EQ(install(slot_, app_).error(), "incomplete download");

  EXPECT_TRUE(app_->wait_for_exit_requests(1, 0ms).empty());
}

TEST_F(HandoffTest, AppImageIsMadeExecutableAndStartedWithoutArguments) {
  const std::string path = download("Setup.AppImage", recording_script(), std::nullopt);
  // The mode starts as 0602. Ending at exactly 0755 shows that install() sets the whole mode: it
  // adds the execute bits and also takes away the write bit for others.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);

  EXPECT_EQ(install(slot_, app_).value(), path);
  EXPECT_EQ(mode_of(path), static_cast<fs::perms>(0755));
  EXPECT_EQ(wait_for_file(marker_), "");
  std::lock_guard<std::mutex> guard(slot_.lock);
  EXPECT_EQ(slot_.path, path);  // the hand-off leaves the slot as it is
}

TEST_F(HandoffTest, WindowsSetupGetsSilentUpdateArgumentsAndIsNeverMadeExecutable) {
  const std::string script = recording_script();
  // The announced total equals the script's size, the case in which the total check passes. The
  // upper-case suffix still counts as a Windows setup.
  const std::string path = download("Setup.EXE", script, script.size());
  const fs::perms created = mode_of(path);

  // Executing a file without any execute bit fails with EACCES, number 13 on Linux. That failure
  // reaches the caller as an error and is not lost in the child.
  EXPECT_EQ(install(slot_, app_).error(), "Permission denied (os error 13)");
  EXPECT_EQ(mode_of(path), created);

  // Made runnable outside the shell, it is started as itself.
  fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
  // The failed start left the slot usable: the same download is handed off again without a new
  // begin().
  EXPECT_EQ(install(slot_, app_).value(), path);
  EXPECT_EQ(wait_for_file(marker_), "/S\n/UPDATE\n/R\n");
}

TEST_F(HandoffTest, DebianPackageIsOpenedWithXdgOpenFromThePath) {
  const fs::path bin = temp_.path() / "bin";
  fs::create_directory(bin);
  // A stub takes the place of the desktop's opener and records the arguments it is given. It never
  // looks into the package, so the eight bytes of an ar archive's header are content enough.
  write_file(bin / "xdg-open", recording_script());
  fs::permissions(bin / "xdg-open", static_cast<fs::perms>(0755));
  const std::string path = download("app-2.0.deb", "!<arch>\n", std::nullopt);

  {
    // This directory is never created, so the lookup finds no opener, not even one installed on
    // the machine. The inner scope drops this PATH before the next one is set.
    ScopedEnv no_opener("PATH", (temp_.path() / "empty").string());
    EXPECT_EQ(install(slot_, app_).error(),
              "cannot open the package: the program xdg-open is not installed (package "
              "xdg-utils)");
    EXPECT_TRUE(app_->wait_for_exit_requests(1, 0ms).empty());  // the shell stays
  }
  // The stub's directory comes first, so it wins over an installed xdg-open. The system
  // directories must stay, because the stub itself calls mv.
  ScopedEnv path_env("PATH", bin.string() + ":/usr/bin:/bin");
  EXPECT_EQ(install(slot_, app_).value(), path);
  EXPECT_EQ(wait_for_file(marker_), path + "\n");
}

// Installers and the opener write nowhere the user would see: standard output
// and error are the null device, standard input is the shell's own.
TEST_F(HandoffTest, InstallersWriteToTheNullDevice) {
  const fs::path bin = temp_.path() / "bin";
  fs::create_directory(bin);
  // Read before anything is redirected: $$ in the substitution is the script.
  const std::string streams =
      "#!/bin/sh\nlinks=$(for fd in 0 1 2; do readlink /proc/$$/fd/$fd; done)\n"
      "printf '%s\\n' \"$links\" > '" +
      marker_.string() + ".tmp'\nmv '" + marker_.string() + ".tmp' '" + marker_.string() + "'\n";
  // The same script is both the opener and the AppImage's content, so one loop covers both ways of
  // starting a child.
  write_file(bin / "xdg-open", streams);
  fs::permissions(bin / "xdg-open", static_cast<fs::perms>(0755));
  ScopedEnv path_env("PATH", bin.string() + ":/usr/bin:/bin");
  // Standard input is inherited, so the expected link is whatever this test process has: a
  // terminal, a pipe or a file.
  const std::string own_input = fs::read_symlink("/proc/self/fd/0").string();

  for (const char* name : {"Setup.AppImage", "app-2.0.deb"}) {
    // Without this the second pass would find the marker of the first and return at once. Removing
    // a file that does not exist is no error.
    fs::remove(marker_);
    download(name, streams, std::nullopt);
    ASSERT_TRUE(install(slot_, app_).has_value()) << name;
    EXPECT_EQ(wait_for_file(marker_), own_input + "\n/dev/null\n/dev/null\n") << name;
  }
}

// A hang-up or Ctrl-C aimed at the shell's session must not reach the
// installer: it leads a session of its own.
TEST_F(HandoffTest, InstallerStartsInASessionOfItsOwn) {
  // The sixth field of /proc/PID/stat is the session id. The shell splits the line at blanks to
  // reach it, which counts right only while the process name in the second field contains none.
  const std::string script =
      "#!/bin/sh\nread -r stat < /proc/$$/stat\nset -- $stat\n"
      "printf '%s %s' \"$6\" \"$$\" > '" +
      marker_.string() + ".tmp'\nmv '" + marker_.string() + ".tmp' '" + marker_.string() + "'\n";
  download("Setup.AppImage", script, std::nullopt);
  ASSERT_TRUE(install(slot_, app_).has_value());
  const std::string seen = wait_for_file(marker_);
  // The marker reads like "4711 4711" for a session leader. The timeout text has a blank as well,
  // but its two halves differ and fail the comparison below.
  const std::size_t blank = seen.find(' ');
  ASSERT_NE(blank, std::string::npos) << seen;
  EXPECT_EQ(seen.substr(0, blank), seen.substr(blank + 1));  // session id == its own pid
  EXPECT_NE(seen.substr(0, blank), std::to_string(::getsid(0)));
}

// Renamed after begin, the checked directory's file is what starts; what now
// bears the old name is never run, nor handed to xdg-open by that name.
TEST_F(HandoffTest, ARenamedUpdateDirectoryCannotSwapTheInstaller) {
  const fs::path update_dir = temp_.path() / "orvik-update";
  const fs::path moved = temp_.path() / "moved";
  const std::string path = download("Setup.AppImage", recording_script(), std::nullopt);
  // From here `path` names the planted file, while the downloaded one lies under `moved`.
  fs::rename(update_dir, moved);
  fs::create_directory(update_dir);
  write_file(path, "#!/bin/sh\necho planted > '" + marker_.string() + "'\n");
  fs::permissions(path, static_cast<fs::perms>(0755));

  // The answer is still the path that begin() gave, although the file that runs now lies
  // elsewhere.
  EXPECT_EQ(install(slot_, app_).value(), path);
  // The planted script would have left "planted" in the marker.
  EXPECT_EQ(wait_for_file(marker_), "");  // the recording script, run with no arguments
  EXPECT_EQ(mode_of(moved / "Setup.AppImage"), static_cast<fs::perms>(0755));

  // The second half repeats the move with a package. An opener is told a path and looks it up by
  // itself, so install() refuses here where it could still start the AppImage.
  const fs::path bin = temp_.path() / "bin";
  fs::create_directory(bin);
  write_file(bin / "xdg-open", recording_script());
  fs::permissions(bin / "xdg-open", static_cast<fs::perms>(0755));
  ScopedEnv path_env("PATH", bin.string() + ":/usr/bin:/bin");
  fs::remove(marker_);
  // `moved` has to go first: a directory cannot be renamed onto one that is not empty.
  fs::remove_all(moved);
  const std::string package = download("app.deb", "!<arch>\n", std::nullopt);
  fs::rename(update_dir, moved);
  fs::create_directory(update_dir);
  write_file(package, "!<arch>\n");
  EXPECT_EQ(install(slot_, app_).error(),
            "unsafe update directory: it was moved after the download began");
  // That nothing was started can only be seen by waiting: a child started by mistake gets time to
  // write its marker.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(fs::exists(marker_));
}

// The handler has to be a real function. SIG_IGN would discard the signal without waking a
// sleeper, and the default action would end the process.
void ignore_signal(int) {}

TEST_F(HandoffTest, ExitIsRequestedOnceAfterTheDelayDespiteSignals) {
  const std::string path = download("Setup.AppImage", "#!/bin/sh\n", std::nullopt);

  // Signals without SA_RESTART wake the sleeping thread early; it must sleep on.
  struct sigaction action {};
  action.sa_handler = ignore_signal;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  // Taken before install(), so the measured span includes the whole delay and cannot come out
  // shorter than it.
  const auto answered = std::chrono::steady_clock::now();
  ASSERT_EQ(install(slot_, app_).value(), path);

  // Only the delay thread may take the signals from here on.
  sigset_t usr1;
  // Blocked only now because a new thread inherits its creator's mask: set before install(), it
  // would shut the signals out of the delay thread too. A signal sent to the process goes to a
  // thread that does not block it.
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
  // 12 signals 50 ms apart take about 600 ms, so they all fall within the delay of at least 900 ms
  // checked below.
  for (int i = 0; i < 12; ++i) {
    ::kill(::getpid(), SIGUSR1);
    std::this_thread::sleep_for(50ms);
  }

  auto requests = app_->wait_for_exit_requests(1, 5s);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].status, 0);
  // A sleep ended by the first signal would put the request only a few milliseconds after the
  // start.
  EXPECT_GE(requests[0].at - answered, 900ms);

  ::pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
  ::sigaction(SIGUSR1, &previous, nullptr);
}

// One download is handed off twice, and each accepted hand-off brings an exit request of its own;
// the two are not merged into one.
TEST_F(HandoffTest, SecondInstallSchedulesASecondExit) {
  const std::string path = download("Setup.AppImage", "#!/bin/sh\n", std::nullopt);
  ASSERT_TRUE(install(slot_, app_).has_value());
  ASSERT_TRUE(install(slot_, app_).has_value());
  auto requests = app_->wait_for_exit_requests(2, 5s);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].status, 0);
}

TEST_F(HandoffTest, WithoutRunLoopTheProcessCleansUpAndEndsWithZero) {
  // In this style the child runs the test program again from the start of this test and does not
  // go on from a bare fork, which would lack the threads that exist by now. The lines before
  // EXPECT_EXIT therefore run in the child as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = download("Setup.AppImage", "#!/bin/sh\n", std::nullopt);
  auto gone = std::make_shared<RecordingAppHandle>(/*run_loop_alive=*/false);
  // A refused install or a wait of more than 10 s ends in status 3, so status 0 can only come from
  // the scheduled exit. The text is looked for in the child's standard error.
  EXPECT_EXIT(
      {
        if (install(slot_, gone)) std::this_thread::sleep_for(10s);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "cleanup before exit");
}

// With a release key: the download's own checks, then the signature.
class SignedHandoffTest : public HandoffTest {
 protected:
  // Downloads a recording script as `name` and signs what was downloaded.
  std::string download_signed(const std::string& name) {
    // Signing comes after the download because the signature covers the bytes on disk, and
    // minisign's default trusted comment takes the file name from the path.
    std::string path = download(name, recording_script(), std::nullopt);
    signature_ = key_.sign(path);
    return path;
  }

  // The result points at trust_ and must not outlive the fixture. nullopt means that no signature
  // was given, which is refused as missing; an empty string is refused as bad.
  InstallerCheck signed_with(std::optional<std::string> signature) const {
    return InstallerCheck{&trust_, std::move(signature)};
  }

  // Nothing was started, the application goes on and the file is as it was.
  void expect_refused_untouched(const std::string& path, fs::perms mode,
                                const std::string& content) {
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(marker_));
    EXPECT_TRUE(app_->wait_for_exit_requests(1, 0ms).empty());
    EXPECT_EQ(mode_of(path), mode);
    EXPECT_EQ(read_file(path), content);
    std::lock_guard<std::mutex> guard(slot_.lock);
    EXPECT_EQ(slot_.path, path);
  }

  // Must come before trust_, which takes its public key from here. The key files go into the base
  // fixture's directory, which already exists at this point.
  MinisignKey key_{temp_.path(), "release"};
  // Released before minisign's signatures of now, after 1970.
  InstallerTrust trust_{{key_.release_key()}, 1'700'000'000};
  std::string signature_;
};

TEST_F(SignedHandoffTest, DownloadChecksComeFirstThenAMissingOrBadSignatureRefuses) {
  // No signature is passed in these first three calls, and still the download's own error is
  // reported each time.
  EXPECT_EQ(install(slot_, app_, signed_with(std::nullopt)).error(), "no download in progress");
  const std::string path = begin(slot_, "Setup.AppImage", 100).value();
  EXPECT_EQ(install(slot_, app_, signed_with(std::nullopt)).error(), "incomplete download");
  RecordingAppHandle sink;
  // 10 bytes of the 100 announced.
  ASSERT_TRUE(chunk(slot_, encode_base64("#!/bin/sh\n"), sink).has_value());
  EXPECT_EQ(install(slot_, app_, signed_with(std::nullopt)).error(), "size mismatch");

  const std::string good_path = download_signed("Setup.AppImage");
  ASSERT_EQ(good_path, path);
  const std::string content = read_file(path);
  const fs::perms mode = mode_of(path);
  // The starting point for the mode checks below: an accepted AppImage would have become 0755.
  ASSERT_EQ(mode & fs::perms::owner_exec, fs::perms::none);

  EXPECT_EQ(install(slot_, app_, signed_with(std::nullopt)).error(), "missing signature");
  const fs::path other = temp_.path() / "Other.AppImage";
  write_file(other, content + "\n");
  // The same bytes, signed for another name or for an older release.
  const fs::path renamed = temp_.path() / "Renamed.AppImage";
  write_file(renamed, content);
  // The comment names the right file, but its time of 1000000000 lies before the 1700000000 in
  // trust_, so only the age can be the reason.
  const std::string old = key_.sign(renamed, {"-t", "timestamp:1000000000\tfile:Setup.AppImage"});
  // In turn: no text, a file one newline longer, bytes that are not UTF-8, another file name, and
  // too old a time. The caller gets the same short answer for all five.
  for (const std::string& bad :
       {std::string(), key_.sign(other), std::string("\xff\xfe"), key_.sign(renamed), old}) {
    EXPECT_EQ(install(slot_, app_, signed_with(bad)).error(), "bad signature");
  }
  expect_refused_untouched(path, mode, content);

  // Changed on disk after signing: refused, and still not made executable.
  write_file(path, content.substr(0, content.size() - 1) + " ");
  // The last byte, a newline, became a blank. The length is unchanged and passes the size check,
  // which leaves it to the signature to notice.
  EXPECT_EQ(install(slot_, app_, signed_with(signature_)).error(), "bad signature");
  expect_refused_untouched(path, mode, content.substr(0, content.size() - 1) + " ");
}

TEST_F(SignedHandoffTest, SignedInstallersOfEveryKindStart) {
  const std::string path = download_signed("Setup.AppImage");
  EXPECT_EQ(install(slot_, app_, signed_with(signature_)).value(), path);
  EXPECT_EQ(mode_of(path), static_cast<fs::perms>(0755));
  EXPECT_EQ(wait_for_file(marker_), "");
  fs::remove(marker_);

  // A setup .exe keeps its mode, so it runs only once made runnable outside.
  const std::string exe = download_signed("Setup.EXE");
  EXPECT_EQ(install(slot_, app_, signed_with(signature_)).error(),
            "Permission denied (os error 13)");
  fs::permissions(exe, fs::perms::owner_exec, fs::perm_options::add);
  // The signature covers the content and not the mode, so it still holds after the change of
  // permissions.
  EXPECT_EQ(install(slot_, app_, signed_with(signature_)).value(), exe);
  EXPECT_EQ(wait_for_file(marker_), "/S\n/UPDATE\n/R\n");
  fs::remove(marker_);

  const fs::path bin = temp_.path() / "bin";
  fs::create_directory(bin);
  write_file(bin / "xdg-open", recording_script());
  fs::permissions(bin / "xdg-open", static_cast<fs::perms>(0755));
  ScopedEnv path_env("PATH", bin.string() + ":/usr/bin:/bin");
  const std::string deb = download_signed("app-2.0.deb");
  EXPECT_EQ(install(slot_, app_, signed_with(std::nullopt)).error(), "missing signature");
  EXPECT_FALSE(fs::exists(marker_));
  EXPECT_EQ(install(slot_, app_, signed_with(signature_)).value(), deb);
  EXPECT_EQ(wait_for_file(marker_), deb + "\n");
}

TEST_F(SignedHandoffTest, EveryBeginAndHandOffIsLoggedWithItsReasonAndKey) {
  // The capture is shared by the whole test program. What earlier tests logged is taken and
  // dropped first, or the exact comparison below would fail.
  LogCapture& log = LogCapture::instance();
  (void)log.take();
  EXPECT_FALSE(begin(slot_, "notes.txt", 1).has_value());
  // This download is never handed off. The next begin() removes it, which is the "1 earlier
  // installer" in the third message.
  const std::string earlier = download("Setup-1.0.AppImage", "old", std::nullopt);
  const std::string path = download_signed("Setup.AppImage");
  EXPECT_FALSE(install(slot_, app_, signed_with(std::nullopt)).has_value());
  const fs::path renamed = temp_.path() / "Renamed.AppImage";
  write_file(renamed, read_file(path));
  // The bytes are the same and the key is known, so the signature itself holds. Only the file name
  // is wrong, and the log can name both the key and the signed name.
  EXPECT_FALSE(install(slot_, app_, signed_with(key_.sign(renamed))).has_value());
  EXPECT_TRUE(install(slot_, app_, signed_with(signature_)).has_value());

  const std::string key_id = key_id_text(key_.release_key().key_id);
  const std::vector<testing::LogLine> lines = log.take();
  std::vector<std::string> messages(lines.size());
  std::transform(lines.begin(), lines.end(), messages.begin(),
                 [](const testing::LogLine& line) { return line.at("MESSAGE"); });
  // The whole list is compared, in order. The two chunk() calls add no line.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "begin refused: notes.txt: unsupported installer kind",
                          "begin accepted: " + earlier,
                          "begin accepted: " + path + ", removed 1 earlier installer",
                          "install refused: " + path + ": missing signature",
                          "install refused: " + path +
                              ": bad signature: signed for the file \"Renamed.AppImage\" (key " +
                              key_id + ")",
                          "install accepted: " + path + ", started, signed by key " + key_id,
                      }));
  // Fatal, because the fixed indexes below need all six lines.
  ASSERT_EQ(lines.size(), 6u);
  const testing::LogLine& refused = lines[4];
  EXPECT_EQ(refused.at("GLIB_DOMAIN"), "orvik-update");
  EXPECT_EQ(refused.at("ORVIK_UPDATE_STEP"), "install");
  EXPECT_EQ(refused.at("ORVIK_UPDATE_OUTCOME"), "refused");
  EXPECT_EQ(refused.at("ORVIK_UPDATE_INSTALLER"), path);
  EXPECT_EQ(refused.at("ORVIK_UPDATE_KEY_ID"), key_id);
  // A begin has no signature to name a key from, so the field is absent and not merely empty.
  EXPECT_EQ(lines[0].count("ORVIK_UPDATE_KEY_ID"), 0u);
}

// A null trust switches the signature check off: with a key this text would be refused as a bad
// signature.
TEST_F(HandoffTest, WithoutAKeyAnySignatureIsIgnored) {
  const std::string path = download("Setup.AppImage", recording_script(), std::nullopt);
  EXPECT_EQ(install(slot_, app_, InstallerCheck{nullptr, "not a signature"}).value(), path);
  EXPECT_EQ(wait_for_file(marker_), "");
}

}  // namespace
}  // namespace orvik::update
