/*
 * Reduces a name proposed by the page to a bare file name, or refuses it. The directory part goes
 * first, then each byte outside the kept set, then the outer dots; length and suffix are judged on
 * what is left. A cleaned name comes through a second pass unchanged, which the clean-up of
 * earlier installers relies on to recognise them.
 */
#include "update/installer_name.h"

#include <array>

#include "base/ascii.h"
#include "update/update_errors.h"

namespace orvik::update {
namespace {

bool is_kept(char c) { return base::is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_'; }

// The page may send a Windows or a POSIX path; only the last part names the file.
std::string_view last_component(std::string_view name) {
  std::size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

constexpr std::array<std::string_view, 4> kInstallerSuffixes = {".exe", ".msi", ".appimage",
                                                                ".deb"};

}  // namespace

base::Expected<std::string, std::string> clean_installer_name(std::string_view proposed) {
  std::string cleaned;
  for (char c : last_component(proposed)) {
    if (is_kept(c)) cleaned.push_back(c);
  }
  // "..My App.exe." is "..MyApp.exe." by now: first is 2, last is 10, and 9 characters remain,
  // "MyApp.exe". An empty or all-dots name has no first.
  std::size_t first = cleaned.find_first_not_of('.');
  if (first == std::string::npos) return base::Unexpected(std::string(kBadInstallerName));
  std::size_t last = cleaned.find_last_not_of('.');
  cleaned = cleaned.substr(first, last - first + 1);
  if (cleaned.size() > kMaxInstallerNameLength) {
    return base::Unexpected(std::string(kBadInstallerName));
  }

  std::string lowered = base::ascii_lower(cleaned);
  for (std::string_view suffix : kInstallerSuffixes) {
    if (lowered.ends_with(suffix)) return cleaned;
  }
  return base::Unexpected(std::string(kUnsupportedInstallerKind));
}

}  // namespace orvik::update
