#pragma once
// The file name a download is saved under. The name comes from the page or
// the server (a download attribute, Content-Disposition, the address), so it
// is untrusted: it must not leave the download folder, hide itself, nor show
// the user another name than the one on disk.

#include <string>
#include <string_view>

namespace shell {

// A name that is safe as one entry of the download folder: valid UTF-8 with
// path separators, control characters and bidirectional formatting characters
// removed, no leading dots or blanks and no trailing dots or blanks, at most
// kMaxDownloadNameBytes bytes with its extension kept; `fallback` when nothing
// is left.
std::string safe_download_name(std::string_view suggested, std::string_view fallback);

// Room for " (n)" and a temporary suffix within the file system's 255 bytes.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;

// "report.csv" for 0, else "report (n).csv"; "a.tar.gz" becomes "a (n).tar.gz".
std::string numbered_download_name(std::string_view name, int n);

}  // namespace shell
