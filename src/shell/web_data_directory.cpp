#include "shell/web_data_directory.h"

#include <glib.h>

namespace shell {

std::string web_data_directory(std::string_view identifier) {
  g_autofree char* path =
      g_build_filename(g_get_user_data_dir(), std::string(identifier).c_str(), nullptr);
  return path;
}

}  // namespace shell
