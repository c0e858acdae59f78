// Any text as a signature of a fixed installer under a fixed release key (both
// made by minisign while configuring; their signatures are the seeds). The
// parser must never read past its input, and a text it accepts must be
// exactly what its fields encode; only a text naming the key, the installer's
// file name and a time not before the release may pass the check, and every
// refusal is "bad signature".

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "update/installer_signature.h"

namespace {

using orvik::update::InstallerSignature;
using orvik::update::InstallerTrust;

// Before the seeds were made, so that minisign's own signatures pass.
constexpr std::int64_t kReleaseTime = 1'700'000'000;

std::string encode(const unsigned char* bytes, std::size_t size) {
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

// Line `index` of `text`, without its "\n" or "\r\n".
std::string_view line(std::string_view text, int index) {
  for (; index > 0; --index) text.remove_prefix(text.find('\n') + 1);
  text = text.substr(0, text.find('\n'));
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

// What a parsed signature must have been written as.
bool encodes(const InstallerSignature& parsed, std::string_view text) {
  std::string signature_line("ED");
  signature_line.append(parsed.key_id.begin(), parsed.key_id.end());
  signature_line.append(parsed.signature.begin(), parsed.signature.end());
  return line(text, 0).starts_with("untrusted comment: ") &&
         line(text, 1) == encode(reinterpret_cast<const unsigned char*>(signature_line.data()),
                                 signature_line.size()) &&
         line(text, 2) == "trusted comment: " + parsed.trusted_comment &&
         line(text, 3) == encode(parsed.global_signature.data(), parsed.global_signature.size());
}

int installer_fd() {
  static const int fd = [] {
    const int opened = ::open(ORVIK_FUZZ_INSTALLER, O_RDONLY | O_CLOEXEC);
    if (opened < 0) std::abort();
    return opened;
  }();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const InstallerTrust trust = [] {
    auto parsed = orvik::update::parse_release_key(ORVIK_FUZZ_RELEASE_KEY);
    if (!parsed) std::abort();
    return InstallerTrust{{*parsed}, kReleaseTime};
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto parsed = orvik::update::parse_installer_signature(text);
  if (parsed && (size > orvik::update::kMaxSignatureTextBytes || !base::is_valid_utf8(text) ||
                 !encodes(*parsed, text))) {
    std::abort();
  }
  const auto verified =
      orvik::update::verify_installer(installer_fd(), trust, "Setup.AppImage", text);
  if (verified) {
    if (!parsed || parsed->key_id != trust.keys[0].key_id) std::abort();
    const auto facts = orvik::update::parse_trusted_comment(parsed->trusted_comment);
    if (!facts || facts->file_name != "Setup.AppImage" || facts->timestamp < kReleaseTime) {
      std::abort();
    }
  } else if (verified.error().error != "bad signature") {
    std::abort();
  }
  return 0;
}
