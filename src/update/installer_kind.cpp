/*
 * Maps an installer's file suffix to a way of starting it, and builds the child command for that
 * way. The hand-off calls installer_kind() and then installer_command(); for an exact_path command
 * it swaps in the open descriptor it checked, while a search_path command keeps its path. The
 * download's begin uses the kind too, to refuse a directory that forbids running programs.
 */
#include "update/installer_kind.h"

#include "base/ascii.h"
#include "base/utf8.h"
#include "update/installer_name.h"

namespace orvik::update {

InstallerKind installer_kind(const std::string& path) {
  const std::size_t separator = path.find_last_of('/');
  // Without a slash the whole path is the name. "/tmp/Setup.EXE" becomes "setup.exe", which the
  // suffix tests below can match.
  const std::string name = base::ascii_lower(
      base::repair_utf8(separator == std::string::npos ? path : path.substr(separator + 1)));
  if (name.ends_with(".exe") || name.ends_with(".msi")) return InstallerKind::windows_setup;
  if (name.ends_with(".appimage")) return InstallerKind::app_image;
  return InstallerKind::file_opener;
}

base::ChildCommand installer_command(InstallerKind kind, const std::string& path) {
  base::ChildCommand command;
  switch (kind) {
    case InstallerKind::windows_setup:
      command.program = path;
      command.arguments = {"/S", "/UPDATE", "/R"};
      command.lookup = base::ProgramLookup::exact_path;
      break;
    case InstallerKind::app_image:
      command.program = path;
      command.lookup = base::ProgramLookup::exact_path;
      break;
    case InstallerKind::file_opener:
      command.program = "xdg-open";
      command.arguments = {path};
      command.lookup = base::ProgramLookup::search_path;
      break;
  }
  command.standard_input = base::ChildStream::inherit;
  command.standard_output = base::ChildStream::null_device;
  command.standard_error = base::ChildStream::null_device;
  // The installer replaces and outlives the shell: whatever ends the shell
  // from its terminal must not end the installer with it.
  command.new_session = true;
  return command;
}

}  // namespace orvik::update
