#include "base/child_process.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/system_error.h"
#include "base/unique_fd.h"

extern char** environ;

namespace base {
namespace {

// Where a program started from a descriptor finds itself in the child.
constexpr int kProgramDescriptorInChild = 3;
constexpr char kProgramInChild[] = "/proc/self/fd/3";

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

int redirect_to_null(posix_spawn_file_actions_t* actions, int fd, ChildStream stream, int flags) {
  if (stream != ChildStream::null_device) return 0;
  return posix_spawn_file_actions_addopen(actions, fd, "/dev/null", flags, 0);
}

// Answers the child's pid, or an error text.
Expected<pid_t, std::string> start(const ChildCommand& command) {
  if (holds_nul(command.program)) return Unexpected(std::string(kNulByteError));
  for (const std::string& argument : command.arguments) {
    if (holds_nul(argument)) return Unexpected(std::string(kNulByteError));
  }

  std::vector<char*> argv;
  argv.reserve(command.arguments.size() + 2);
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& argument : command.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  SpawnFileActions actions;
  int error = 0;
  const char* executed = argv[0];
  if (command.lookup == ProgramLookup::descriptor) {
    // The child executes the very file this process holds open, not whatever
    // bears its name by then. It is copied to descriptor 3 first, before the
    // standard streams change, and stays open across exec: a "#!" script's
    // interpreter opens it again through /proc/self/fd/3.
    if (command.program_descriptor < 0) return Unexpected(system_error_text(EBADF));
    error = posix_spawn_file_actions_adddup2(actions.get(), command.program_descriptor,
                                             kProgramDescriptorInChild);
    executed = kProgramInChild;
  }
  if (error == 0) {
    error = redirect_to_null(actions.get(), STDIN_FILENO, command.standard_input, O_RDONLY);
  }
  if (error == 0) {
    error = redirect_to_null(actions.get(), STDOUT_FILENO, command.standard_output, O_WRONLY);
  }
  if (error == 0) {
    error = redirect_to_null(actions.get(), STDERR_FILENO, command.standard_error, O_WRONLY);
  }
  // Descriptors of the shell and its web engine that lack close-on-exec must
  // not leak into programs that outlive the request.
  if (error == 0) {
    error = posix_spawn_file_actions_addclosefrom_np(
        actions.get(),
        command.lookup == ProgramLookup::descriptor ? kProgramDescriptorInChild + 1 : 3);
  }
  if (error != 0) return Unexpected(system_error_text(error));

  // The child starts with no blocked signals and with SIGPIPE at its default,
  // whatever this process (GIO ignores SIGPIPE) has set for itself.
  SpawnAttributes attributes;
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigmask(attributes.get(), &empty_mask);
  posix_spawnattr_setsigdefault(attributes.get(), &default_signals);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (command.new_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(attributes.get(), flags);

  pid_t pid = -1;
  error = command.lookup == ProgramLookup::search_path
              ? posix_spawnp(&pid, executed, actions.get(), attributes.get(), argv.data(), environ)
              : posix_spawn(&pid, executed, actions.get(), attributes.get(), argv.data(), environ);
  if (error != 0) return Unexpected(system_error_text(error));
  return pid;
}

void on_detached_child_ended(GPid pid, gint /*wait_status*/, gpointer /*user_data*/) {
  // GLib has already collected the exit status; nothing else holds the pid.
  g_spawn_close_pid(pid);
}

// Waits for this one pid (never -1) so that reaping one child cannot take the
// status of another; the child watches of spawn_detached do the same.
Expected<ChildExit, std::string> reap(pid_t pid) {
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return Unexpected(system_error_text(errno));
  if (WIFEXITED(status)) return ChildExit{true, WEXITSTATUS(status)};
  return ChildExit{false, WTERMSIG(status)};
}

// Whether the child ended within `limit`, without reaping it. A pid file
// descriptor becomes readable when the process ends; where the kernel has
// none, the child is looked at every few milliseconds.
bool ended_within(pid_t pid, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  UniqueFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  for (;;) {
    // Rounded up: poll's whole milliseconds must not end the wait before the limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (pidfd) {
      pollfd watch{pidfd.get(), POLLIN, 0};
      const int ready = poll(&watch, 1, static_cast<int>(std::max<long>(left.count(), 0)));
      if (ready > 0) return true;
      if (ready == 0) return false;
      if (errno != EINTR) pidfd.reset();
      continue;
    }
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return true;
    }
    if (left.count() <= 0) return false;
    usleep(5000);
  }
}

}  // namespace

Expected<ChildExit, std::string> run_and_wait(const ChildCommand& command) {
  Expected<pid_t, std::string> started = start(command);
  if (!started) return Unexpected(std::move(started).error());
  return reap(*started);
}

Expected<ChildExit, std::string> run_and_wait_within(const ChildCommand& command,
                                                     std::chrono::milliseconds limit) {
  Expected<pid_t, std::string> started = start(command);
  if (!started) return Unexpected(std::move(started).error());
  if (ended_within(*started, limit)) return reap(*started);
  kill(*started, SIGKILL);
  (void)reap(*started);
  return Unexpected(std::string(kTimedOutError));
}

Expected<Ok, std::string> spawn_detached(const ChildCommand& command) {
  Expected<pid_t, std::string> started = start(command);
  if (!started) return Unexpected(std::move(started).error());
  g_child_watch_add(*started, on_detached_child_ended, nullptr);
  return Ok{};
}

}  // namespace base
