#pragma once
// Shared pieces of the update tests: the scratch directory, scoped
// environment changes, and an application handle that records what the update
// service asks of it.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "shell/core/app_handle.h"

namespace orvik::update::testing {

using orvik::testing::read_file;
using orvik::testing::ScopedEnv;
using orvik::testing::TempDir;
using orvik::testing::write_file;

struct EmittedEvent {
  std::string event;
  std::string payload;
};

class RecordingAppHandle : public shell::AppHandle {
 public:
  explicit RecordingAppHandle(bool run_loop_alive = true) : run_loop_alive_(run_loop_alive) {}

  bool emit(std::string_view event, std::string_view json_payload) override {
    std::lock_guard<std::mutex> guard(lock_);
    events_.push_back({std::string(event), std::string(json_payload)});
    return emit_delivers_;
  }

  // Makes every later emit report that the event could not be sent.
  void fail_emits() {
    std::lock_guard<std::mutex> guard(lock_);
    emit_delivers_ = false;
  }

  bool request_exit(int status) override {
    std::lock_guard<std::mutex> guard(lock_);
    exit_requests_.push_back({status, std::chrono::steady_clock::now()});
    changed_.notify_all();
    return run_loop_alive_;
  }

  void cleanup_before_exit() override {
    // Seen by death tests through the dying child's standard error.
    static constexpr char kMark[] = "cleanup before exit\n";
    if (::write(STDERR_FILENO, kMark, sizeof kMark - 1) < 0) std::abort();
  }

  std::vector<EmittedEvent> events() const {
    std::lock_guard<std::mutex> guard(lock_);
    return events_;
  }

  struct ExitRequest {
    int status;
    std::chrono::steady_clock::time_point at;
  };

  // Waits until `count` exit requests arrived or `timeout` passed.
  std::vector<ExitRequest> wait_for_exit_requests(std::size_t count,
                                                  std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, timeout, [&] { return exit_requests_.size() >= count; });
    return exit_requests_;
  }

 private:
  const bool run_loop_alive_;
  bool emit_delivers_ = true;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<EmittedEvent> events_;
  std::vector<ExitRequest> exit_requests_;
};

// Standard base64 with padding, for building chunks.
inline std::string encode_base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[group >> shift & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text.push_back(kAlphabet[group >> 18 & 63]);
    text.push_back(kAlphabet[group >> 12 & 63]);
    text.push_back(rest == 2 ? kAlphabet[group >> 6 & 63] : '=');
    text.push_back('=');
  }
  return text;
}

}  // namespace orvik::update::testing
