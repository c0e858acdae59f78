#include "update/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "base/system_error.h"
#include "update/update_errors.h"

namespace orvik::update {

base::Expected<base::Ok, std::string> write_all(int fd, const std::uint8_t* bytes,
                                                std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return base::Unexpected(base::system_error_text(errno));
    }
    if (written == 0) return base::Unexpected(std::string(kWriteMadeNoProgress));
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return base::Ok{};
}

}  // namespace orvik::update
