#pragma once
// Starting outside programs without a shell: the argument vector is handed to
// the program exactly as given, so no text from a page can ever be read as
// shell syntax.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace base {

// Where one standard stream of the child goes.
enum class ChildStream {
  inherit,      // the same stream as this process
  null_device,  // /dev/null
};

// How the program is found.
enum class ProgramLookup {
  search_path,  // by name through the directories of PATH
  exact_path,   // the program text is the path that is executed
  descriptor,   // the file open at program_descriptor is executed; the program
                // text is only its name (argv[0])
};

struct ChildCommand {
  std::string program;
  std::vector<std::string> arguments;  // after the program name (argv[1], ...)
  ProgramLookup lookup = ProgramLookup::search_path;
  ChildStream standard_input = ChildStream::inherit;
  ChildStream standard_output = ChildStream::inherit;
  ChildStream standard_error = ChildStream::inherit;
  int program_descriptor = -1;  // for ProgramLookup::descriptor; stays open here
  // In a session of its own (setsid): a hang-up or Ctrl-C aimed at this
  // process's terminal or process group does not reach the child.
  bool new_session = false;
};

// How a waited-for child ended.
struct ChildExit {
  bool exited_normally = false;  // false: ended by a signal
  int code = 0;                  // exit status, or the signal number

  bool succeeded() const { return exited_normally && code == 0; }
};

// The start failure for a program or argument holding a NUL byte, which no
// C argument vector can carry.
inline constexpr std::string_view kNulByteError = "nul byte found in provided data";

// Starts the child and waits for it to end. The error is kNulByteError or the
// system error text of the failed start.
Expected<ChildExit, std::string> run_and_wait(const ChildCommand& command);

// The error of run_and_wait_within() for a child that was still running when
// its time was up; it has been killed and reaped.
inline constexpr std::string_view kTimedOutError = "timed out";

// As run_and_wait(), but a child still running after `limit` is killed
// (SIGKILL), reaped, and answered with kTimedOutError. For probes whose
// program may hang: a caller on the main thread must never wait unbounded.
Expected<ChildExit, std::string> run_and_wait_within(const ChildCommand& command,
                                                     std::chrono::milliseconds limit);

// Starts the child and returns at once. The child is reaped by a child watch
// on the default GLib main context once it ends, so none is left behind as a
// zombie while that context runs. The error is kNulByteError or the system
// error text of the failed start.
Expected<Ok, std::string> spawn_detached(const ChildCommand& command);

}  // namespace base
