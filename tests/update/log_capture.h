#pragma once
// The update service's log lines as GLib's structured log hands them to its
// writer: installed once for the test program, it keeps the fields of every
// line of the "orvik-update" domain and passes the rest on.

#include <glib.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvik::update::testing {

using LogLine = std::map<std::string, std::string>;

class LogCapture {
 public:
  static LogCapture& instance() {
    static LogCapture* capture = [] {
      auto* made = new LogCapture();
      g_log_set_writer_func(write, made, nullptr);
      return made;
    }();
    return *capture;
  }

  // The lines logged since the last call.
  std::vector<LogLine> take() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(lines_, {});
  }

 private:
  static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count,
                                gpointer data) {
    LogLine line;
    for (gsize i = 0; i < count; ++i) {
      const auto* value = static_cast<const char*>(fields[i].value);
      line[fields[i].key] =
          fields[i].length < 0 ? std::string(value) : std::string(value, fields[i].length);
    }
    if (line["GLIB_DOMAIN"] != "orvik-update") {
      return g_log_writer_default(level, fields, count, nullptr);
    }
    auto* capture = static_cast<LogCapture*>(data);
    std::lock_guard<std::mutex> guard(capture->lock_);
    capture->lines_.push_back(std::move(line));
    return G_LOG_WRITER_HANDLED;
  }

  std::mutex lock_;
  std::vector<LogLine> lines_;
};

}  // namespace orvik::update::testing
