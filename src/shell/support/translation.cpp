#include "shell/support/translation.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <libintl.h>

#include <cstring>

namespace shell {
namespace {

std::string& bound_domain() {
  static std::string domain;
  return domain;
}

}  // namespace

std::string translation_folder() {
  g_autoptr(GError) error = nullptr;
  g_autofree char* program = g_file_read_link("/proc/self/exe", &error);
  if (program) {
    g_autofree char* folder = g_path_get_dirname(program);
    // The build tree keeps them beside the program; an installed tree, wherever
    // it was put (a tarball unpacked anywhere, a package under /usr), keeps
    // them in share/locale beside the program's bin folder.
    for (const char* relative : {"locale", "../share/locale"}) {
      g_autofree char* candidate = g_canonicalize_filename(relative, folder);
      if (g_file_test(candidate, G_FILE_TEST_IS_DIR)) return candidate;
    }
  }
  return SHELL_INSTALLED_LOCALE_DIR;
}

void bind_translations(const std::string& domain, const std::string& folder) {
  if (domain.empty()) return;
  bindtextdomain(domain.c_str(), folder.c_str());
  // GTK widgets take UTF-8 whatever the locale's own character set.
  bind_textdomain_codeset(domain.c_str(), "UTF-8");
  bound_domain() = domain;
}

void apply_text_direction() {
  // The convention of GTK's own catalogue, applied to the shell's: the
  // translators of a language say which way it runs. GTK reads only its own
  // catalogue, which may be missing, or be of another language than the one the
  // shell's texts are shown in; the shell's texts and its widgets agree.
  /* TRANSLATORS: "default:RTL" for a language written right to left, else
     "default:LTR". */
  const bool right_to_left = std::strcmp(tr("default:LTR"), "default:RTL") == 0;
  gtk_widget_set_default_direction(right_to_left ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
}

const char* tr(const char* msgid) {
  const std::string& domain = bound_domain();
  if (domain.empty()) return msgid;
  return g_dgettext(domain.c_str(), msgid);
}

const char* tr_plural(const char* msgid, const char* msgid_plural, unsigned long n) {
  const std::string& domain = bound_domain();
  if (domain.empty()) return n == 1 ? msgid : msgid_plural;
  return g_dngettext(domain.c_str(), msgid, msgid_plural, n);
}

}  // namespace shell
