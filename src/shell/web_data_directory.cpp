#include "shell/web_data_directory.h"

#include <glib.h>

#include <cerrno>

#include "base/system_error.h"

namespace shell {

std::string web_data_directory(std::string_view identifier) {
  g_autofree char* path =
      g_build_filename(g_get_user_data_dir(), std::string(identifier).c_str(), nullptr);
  return path;
}

base::Expected<base::Ok, std::string> ensure_directory(const std::string& path) {
  // Private: cookies and site data live here.
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
    return base::Unexpected("cannot create directory " + path + ": " +
                            base::system_error_text(errno));
  }
  return base::Ok{};
}

}  // namespace shell
