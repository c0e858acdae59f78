#pragma once
// Writing a whole buffer to a file descriptor.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/expected.h"

namespace orvik::update {

// Repeats write() until every byte is out, retrying interrupted writes. The
// error is the system error text, or "failed to write whole buffer" when a
// write makes no progress.
base::Expected<base::Ok, std::string> write_all(int fd, const std::uint8_t* bytes,
                                                std::size_t size);

}  // namespace orvik::update
