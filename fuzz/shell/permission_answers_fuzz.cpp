// The remembered permission answers as the file can hold them after damage or
// an edit, any bytes at all. What is read writes back as lines of three
// words, and reading that back gives the same answers: a damaged file can
// lose answers but never forge or shift one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/core/permission_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string written = shell::PermissionAnswers::parse(text).serialize();
  if (shell::PermissionAnswers::parse(written).serialize() != written) {
    std::fprintf(stderr, "permission_answers_fuzz: not a fixed point\n");
    std::abort();
  }
  std::string_view rest = written;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) std::abort();  // every line ends
    const std::string_view line = rest.substr(0, end);
    std::size_t spaces = 0;
    for (char c : line) spaces += c == ' ' ? 1 : 0;
    if (spaces != 2) std::abort();
    rest.remove_prefix(end + 1);
  }
  return 0;
}
