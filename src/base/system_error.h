#pragma once
// The text under which an operating-system failure reaches page code:
// the C library's message for the error number, " (os error N)".

#include <string>

namespace base {

std::string system_error_text(int error_number);

}  // namespace base
