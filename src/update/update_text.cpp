#include "update/update_text.h"

#include <glib.h>
#include <libintl.h>

namespace orvik::update {

const char* tr(const char* msgid) { return dgettext(ORVIK_TEXT_DOMAIN, msgid); }

std::string update_directory_noexec_error(const std::string& directory) {
  g_autofree char* display = g_filename_display_name(directory.c_str());
  const char* format =
      /* TRANSLATORS: %s is a folder. "noexec" is the name of a mount option;
         keep it as it is. */
      tr("the installer cannot be started from the update folder %s: its file system does not "
         "allow programs to run (noexec)");
  g_autofree char* text = g_strdup_printf(format, display);
  return text;
}

std::string package_opener_missing_error() {
  /* TRANSLATORS: xdg-open and xdg-utils are the names of a program and of its
     package; keep them as they are. */
  return tr("cannot open the package: the program xdg-open is not installed (package xdg-utils)");
}

}  // namespace orvik::update
