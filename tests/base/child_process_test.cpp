#include "base/child_process.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "../support/temp_dir.h"
#include "../support/zombies.h"
#include "base/unique_fd.h"

namespace {

using base::ChildCommand;
using base::ChildStream;
using base::ProgramLookup;
using orvik::testing::read_file;
using orvik::testing::TempDir;

// A script that writes each of its arguments on a line of its own.
std::filesystem::path write_argument_logger(const TempDir& dir) {
  return dir.write_script("log-args",
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\n");
}

TEST(ChildProcess, PassesTheArgumentVectorUntouchedByAnyShell) {
  TempDir dir;
  auto logger = write_argument_logger(dir);
  ChildCommand command{
      logger.string(), {"-C", "$HOME", "a b", "; rm -rf /", "", "'q'"}, ProgramLookup::exact_path};
  auto result = base::run_and_wait(command);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->succeeded());
  EXPECT_EQ(read_file(logger.string() + ".out"), "-C\n$HOME\na b\n; rm -rf /\n\n'q'\n");
}

TEST(ChildProcess, ReportsExitStatusAndSignal) {
  auto exited = base::run_and_wait({"sh", {"-c", "exit 3"}});
  ASSERT_TRUE(exited);
  EXPECT_TRUE(exited->exited_normally);
  EXPECT_EQ(exited->code, 3);
  EXPECT_FALSE(exited->succeeded());

  auto killed = base::run_and_wait({"sh", {"-c", "kill -9 $$"}});
  ASSERT_TRUE(killed);
  EXPECT_FALSE(killed->exited_normally);
  EXPECT_EQ(killed->code, 9);
  EXPECT_FALSE(killed->succeeded());
}

TEST(ChildProcess, BoundedWaitKillsAChildThatOutlivesItsLimit) {
  using namespace std::chrono_literals;
  // Quick children are answered as by the plain wait, whatever the limit.
  auto quick = base::run_and_wait_within({"sh", {"-c", "exit 4"}}, 10s);
  ASSERT_TRUE(quick) << quick.error();
  EXPECT_EQ(quick->code, 4);

  const auto started = std::chrono::steady_clock::now();
  auto hung = base::run_and_wait_within({"sleep", {"60"}}, 200ms);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error(), base::kTimedOutError);
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 30s);  // far below the child's own minute
  // Killed and reaped: nothing of it is left.
  EXPECT_EQ(orvik::testing::child_processes(false), 0);
}

TEST(ChildProcess, StartFailuresAreSystemErrorTexts) {
  TempDir dir;
  std::ofstream(dir.path() / "not-executable") << "#!/bin/sh\n";
  struct Case {
    ChildCommand command;
    std::string error;
  } cases[] = {
      {{"orvik-no-such-program-anywhere", {}}, "No such file or directory (os error 2)"},
      {{(dir.path() / "missing").string(), {}, ProgramLookup::exact_path},
       "No such file or directory (os error 2)"},
      {{(dir.path() / "not-executable").string(), {}, ProgramLookup::exact_path},
       "Permission denied (os error 13)"},
  };
  for (const Case& c : cases) {
    auto waited = base::run_and_wait(c.command);
    ASSERT_FALSE(waited) << c.command.program;
    EXPECT_EQ(waited.error(), c.error);
    auto detached = base::spawn_detached(c.command);
    ASSERT_FALSE(detached) << c.command.program;
    EXPECT_EQ(detached.error(), c.error);
  }
}

TEST(ChildProcess, NulByteFailsBeforeAnythingStarts) {
  TempDir dir;
  auto marker = dir.path() / "ran";
  auto script = dir.write_script("touch-marker", "touch \"" + marker.string() + "\"\n");
  const std::string with_nul("a\0b", 3);
  ChildCommand in_argument{script.string(), {"x", with_nul}, ProgramLookup::exact_path};
  ChildCommand in_program{script.string() + with_nul, {}, ProgramLookup::exact_path};
  for (const ChildCommand& command : {in_argument, in_program}) {
    auto waited = base::run_and_wait(command);
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error(), base::kNulByteError);
    auto detached = base::spawn_detached(command);
    ASSERT_FALSE(detached);
    EXPECT_EQ(detached.error(), base::kNulByteError);
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ChildProcess, StreamsAreInheritedOrNull) {
  TempDir dir;
  auto out = dir.path() / "fds";
  // The script records where its own three standard streams point.
  auto script = dir.write_script("show-fds",
                                 "links=$(for fd in 0 1 2; do readlink /proc/$$/fd/$fd; done)\n"
                                 "printf '%s\\n' \"$links\" > \"" +
                                     out.string() + "\"\n");
  auto own = [](int fd) {
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
  };

  ChildCommand quiet{script.string(),           {},
                     ProgramLookup::exact_path, ChildStream::inherit,
                     ChildStream::null_device,  ChildStream::null_device};
  ASSERT_TRUE(base::run_and_wait(quiet));
  EXPECT_EQ(read_file(out), own(0) + "\n/dev/null\n/dev/null\n");

  ChildCommand inherited{script.string(), {}, ProgramLookup::exact_path, ChildStream::null_device};
  ASSERT_TRUE(base::run_and_wait(inherited));
  EXPECT_EQ(read_file(out), "/dev/null\n" + own(1) + "\n" + own(2) + "\n");
}

TEST(ChildProcess, FromADescriptorTheOpenFileRunsNotWhatNowBearsItsName) {
  TempDir dir;
  const auto out = dir.path() / "ran";
  const auto unrelated_file = dir.path() / "unrelated";
  std::ofstream(unrelated_file) << "";
  base::UniqueFd unrelated(::open(unrelated_file.c_str(), O_RDONLY));  // no close-on-exec
  ASSERT_TRUE(unrelated.valid());
  // Each records who it is, its arguments, what its descriptor 3 is and
  // whether a descriptor of this process leaked into it.
  auto recorder = [&](const std::string& who) {
    return "{ echo " + who +
           "; printf '%s\\n' \"$@\"; readlink /proc/$$/fd/3; if ls -l /proc/$$/fd | grep -q "
           "unrelated; then echo leaked; fi; } > \"" +
           out.string() + "\"\n";
  };
  const auto program = dir.write_script("setup", recorder("checked"));
  const auto planted = dir.write_script("planted", recorder("planted"));
  base::UniqueFd checked(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(checked.valid());
  std::filesystem::rename(planted, program);

  ChildCommand command{program.string(), {"/S", "a b"}, ProgramLookup::descriptor};
  command.program_descriptor = checked.get();
  auto ran = base::run_and_wait(command);
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_TRUE(ran->succeeded());
  // Descriptor 3 carries the replaced file, which a script's interpreter reads.
  EXPECT_EQ(read_file(out), "checked\n/S\na b\n" + program.string() + " (deleted)\n");

  command.program_descriptor = -1;
  EXPECT_EQ(base::run_and_wait(command).error(), "Bad file descriptor (os error 9)");
  // The file's own mode still decides whether it may run.
  std::filesystem::permissions(program, std::filesystem::perms(0644));
  base::UniqueFd not_executable(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  command.program_descriptor = not_executable.get();
  EXPECT_EQ(base::spawn_detached(command).error(), "Permission denied (os error 13)");
}

// The pid of this process's child that runs `comm` and sleeps, or -1.
pid_t sleeping_child(const std::string& comm) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat_file(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), {});
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && state == 'S' && stat.substr(open + 1, close - open - 1) == comm) {
      return static_cast<pid_t>(std::stoi(name));
    }
  }
  return -1;
}

std::string status_field(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":"))
      return line.substr(line.find_first_not_of(" \t", field.size() + 1));
  }
  return "(none)";
}

// Whatever this process holds open without close-on-exec and whatever it
// blocks or ignores, a child starts with the three standard streams only, no
// signal blocked and SIGPIPE at its default.
TEST(ChildProcess, StartsWithOnlyTheStandardStreamsAndNoBlockedSignal) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec
  ASSERT_GE(leaked, 3);
  const int high = ::fcntl(leaked, F_DUPFD, 200);  // F_DUPFD leaves close-on-exec off too
  ASSERT_GE(high, 200);
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigaddset(&blocked, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);
  struct sigaction ignore {
  }, previous_pipe{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous_pipe), 0);

  auto started = base::spawn_detached({"sleep", {"30"}});
  ::sigaction(SIGPIPE, &previous_pipe, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(high);
  ::close(leaked);
  ASSERT_TRUE(started) << started.error();

  pid_t child = -1;
  for (int i = 0; i < 500 && child < 0; ++i) {
    child = sleeping_child("sleep");
    if (child < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(child, 0) << "the child never reached its sleep";
  std::set<int> open_fds;
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
    open_fds.insert(std::stoi(fd.path().filename().string()));
  }
  const std::string blocked_mask = status_field(child, "SigBlk");
  const std::string ignored_mask = status_field(child, "SigIgn");
  ::kill(child, SIGKILL);
  EXPECT_TRUE(orvik::testing::reap_until_no_zombies(std::chrono::seconds(10)));

  EXPECT_EQ(open_fds, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(blocked_mask, "0000000000000000");
  const unsigned long long ignored = std::stoull(ignored_mask, nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << ignored_mask;
}

TEST(ChildProcess, DetachedChildrenAreReapedByTheMainContext) {
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(base::spawn_detached({"true", {}}));
  EXPECT_TRUE(orvik::testing::reap_until_no_zombies(std::chrono::seconds(10)))
      << orvik::testing::zombie_children() << " zombie children remain";
}

TEST(ChildProcess, DetachedReaperNeverTakesAWaitedChild) {
  // Detached children end while run_and_wait waits for its own child; their
  // reaper must collect only its own pids, or run_and_wait would lose the status.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(base::spawn_detached({"true", {}}));
    auto waited = base::run_and_wait({"sh", {"-c", "sleep 0.01; exit 7"}});
    ASSERT_TRUE(waited) << waited.error();
    EXPECT_EQ(waited->code, 7);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  EXPECT_TRUE(orvik::testing::reap_until_no_zombies(std::chrono::seconds(10)));
}

}  // namespace
