#pragma once
// A PATH holding nothing but a logging `which` and, when installed, a fake
// `spd-say`. Every run appends one record to a shared log: the program name,
// its arguments, and where its standard output and error point.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../support/temp_dir.h"

namespace orvik::testing {

struct Invocation {
  std::vector<std::string> argv;  // program name first
  std::string standard_output;    // readlink of fd 1
  std::string standard_error;     // readlink of fd 2

  friend bool operator==(const Invocation&, const Invocation&) = default;
};

class FakeSpeechPath {
 public:
  FakeSpeechPath() : log_(dir_.path() / "log") {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", dir_.path().c_str(), 1);
    install_which(which_finds_spd_say());
  }
  FakeSpeechPath(const FakeSpeechPath&) = delete;
  FakeSpeechPath& operator=(const FakeSpeechPath&) = delete;
  ~FakeSpeechPath() { setenv("PATH", saved_path_.c_str(), 1); }

  // The usual which: found when the fake spd-say is on this PATH.
  std::string which_finds_spd_say() const {
    return "[ -x \"" + (dir_.path() / "spd-say").string() + "\" ]\n";
  }

  void install_which(const std::string& answer) const {
    dir_.write_script("which", log_record("which") + answer);
  }
  void remove_which() const { std::filesystem::remove(dir_.path() / "which"); }

  // cancel_status: exit status of the "-C" run; cancel_sleep: how long that
  // run takes (sleep(1) syntax), as a dispatcher that is slow to answer.
  void install_spd_say(int cancel_status = 0, const std::string& cancel_sleep = "") const {
    const std::string wait = cancel_sleep.empty() ? "" : "/bin/sleep " + cancel_sleep + "; ";
    dir_.write_script("spd-say", log_record("spd-say") + "if [ \"$1\" = -C ]; then " + wait +
                                     "exit " + std::to_string(cancel_status) + "; fi\nexit 0\n");
  }
  void remove_spd_say() const { std::filesystem::remove(dir_.path() / "spd-say"); }

  std::vector<Invocation> invocations() const {
    std::vector<Invocation> result;
    const std::string log = read_file(log_);
    std::size_t start = 0;
    for (std::size_t end; (end = log.find('\036', start)) != std::string::npos; start = end + 1) {
      std::vector<std::string> fields;
      std::size_t field_start = start;
      for (std::size_t sep; (sep = log.find('\037', field_start)) < end; field_start = sep + 1) {
        fields.push_back(log.substr(field_start, sep - field_start));
      }
      Invocation invocation;
      invocation.standard_output = fields.at(0);
      invocation.standard_error = fields.at(1);
      invocation.argv.assign(fields.begin() + 2, fields.end());
      result.push_back(std::move(invocation));
    }
    return result;
  }
  // The records once at least `count` are in, else what is there after ten
  // seconds: a program that is not waited for writes its record when it gets
  // to run, which on a loaded machine may be well after its caller answered.
  std::vector<Invocation> invocations_when(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (invocations().size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return invocations();
  }
  void clear_log() const { std::filesystem::remove(log_); }

 private:
  // One write per record, so that utterances running side by side do not
  // interleave their records.
  std::string log_record(const std::string& name) const {
    return "out=$(/usr/bin/readlink /proc/$$/fd/1)\n"
           "err=$(/usr/bin/readlink /proc/$$/fd/2)\n"
           "record=$(printf '%s\\037' \"$out\" \"$err\" " +
           name +
           " \"$@\"; printf '\\036')\n"
           "printf '%s' \"$record\" >> \"" +
           log_.string() + "\"\n";
  }

  TempDir dir_;
  std::filesystem::path log_;
  std::string saved_path_;
};

}  // namespace orvik::testing
