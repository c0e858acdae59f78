#include "base/system_error.h"

#include <cstring>

namespace base {

std::string system_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r returns a pointer that may or may not be into buffer.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace base
