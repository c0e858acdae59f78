#pragma once
// The end of a start-up that cannot go on: "<message>: <description>" on
// standard error, then abort(), so no exit handler or clean-up runs.

#include <string_view>

namespace shell {

[[noreturn]] void report_fatal(std::string_view message, std::string_view description);

}  // namespace shell
