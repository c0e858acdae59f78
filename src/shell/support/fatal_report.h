#pragma once
// The end of a start-up that cannot go on: "<message>: <description>" on
// standard error, then abort(), so no exit handler or clean-up runs.

#include <string>
#include <string_view>

namespace shell {

// A failure that ends start-up, carried as a value up to the one place that
// reports it: the report's fixed message and the underlying error's
// description.
struct FatalError {
  std::string message;
  std::string description;

  friend bool operator==(const FatalError&, const FatalError&) = default;
};

[[noreturn]] void report_fatal(std::string_view message, std::string_view description);
[[noreturn]] void report_fatal(const FatalError& error);

}  // namespace shell
