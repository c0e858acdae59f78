#include "shell/support/private_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

std::optional<std::string> read_private_file(const std::string& path) {
  g_autofree char* text = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &text, &length, nullptr)) return std::nullopt;
  return std::string(text, length);
}

base::Expected<base::Ok, std::string> write_private_file(const std::string& path,
                                                         std::string_view text) {
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    return base::Unexpected(std::string(error->message));
  }
  return base::Ok{};
}

}  // namespace shell
