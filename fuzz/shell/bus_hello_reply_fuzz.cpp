// What a server at a bus address can send after authenticating the probe,
// any bytes at all. The probe scans its growing buffer again after every
// read, so the verdict must hold as more bytes arrive: once the reply to
// Hello is found, or the bytes are no bus's, nothing appended changes it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/core/bus_handshake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte says how much of the rest arrived in the first read.
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t first = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  const auto early = shell::scan_hello_reply(std::string_view(bytes).substr(0, first));
  const auto late = shell::scan_hello_reply(bytes);
  if (early != shell::BusHelloReply::incomplete && late != early) {
    std::fprintf(stderr, "bus_hello_reply_fuzz: a verdict changed as bytes arrived\n");
    std::abort();
  }
  return 0;
}
