#include "shell/support/private_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "base/system_error.h"
#include "base/unique_fd.h"

namespace shell {

base::Expected<base::Ok, std::string> ensure_private_directory(const std::string& path) {
  // Private: cookies and site data live here.
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
    return base::Unexpected("cannot create directory " + path + ": " +
                            base::system_error_text(errno));
  }
  // An older directory may have been made with the umask's bits; the mode is
  // changed through a descriptor of the directory itself, so a rename
  // meanwhile cannot point the change at something else.
  base::UniqueFd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (dir && fstat(dir.get(), &info) == 0 && info.st_uid == geteuid() &&
      (info.st_mode & 07777) != 0700) {
    if (fchmod(dir.get(), 0700) != 0) {
      return base::Unexpected("cannot make directory " + path +
                              " private: " + base::system_error_text(errno));
    }
  }
  return base::Ok{};
}

namespace {

std::string too_large() { return "larger than " + std::to_string(kPrivateFileLimit) + " bytes"; }

// Why the file at `fd` is not one to read, or nothing when it is.
std::optional<std::string> unusable(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return base::system_error_text(errno);
  if (!S_ISREG(info.st_mode)) return std::string("not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > kPrivateFileLimit) {
    return too_large();
  }
  return std::nullopt;
}

base::Expected<std::optional<std::string>, std::string> read_regular_file(const std::string& path) {
  // Not through a link, and without waiting for a writer should a FIFO
  // stand at the path.
  base::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return std::optional<std::string>();
    if (errno == ELOOP) return base::Unexpected(std::string("a symbolic link"));
    return base::Unexpected(base::system_error_text(errno));
  }
  if (auto fault = unusable(fd.get())) return base::Unexpected(std::move(*fault));
  // Read to one byte past the limit: the file may have grown since fstat.
  std::string text(kPrivateFileLimit + 1, '\0');
  std::size_t length = 0;
  while (length < text.size()) {
    ssize_t got = read(fd.get(), text.data() + length, text.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return base::Unexpected(base::system_error_text(errno));
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  if (length > kPrivateFileLimit) {
    return base::Unexpected(too_large());
  }
  text.resize(length);
  return std::optional<std::string>(std::move(text));
}

}  // namespace

std::optional<std::string> read_private_file(const std::string& path) {
  auto read = read_regular_file(path);
  if (!read) {
    g_warning("%s is not used: %s", path.c_str(), read.error().c_str());
    return std::nullopt;
  }
  return std::move(*read);
}

base::Expected<base::Ok, std::string> write_private_file(const std::string& path,
                                                         std::string_view text) {
  if (text.size() > kPrivateFileLimit) {
    return base::Unexpected(too_large());
  }
  // A new file renamed over the path: rename() replaces a link or a FIFO
  // there and never follows it.
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    return base::Unexpected(std::string(error->message));
  }
  return base::Ok{};
}

}  // namespace shell
