#include "update/handoff.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "base/child_process.h"
#include "base/system_error.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "update/delayed_exit.h"
#include "update/installer_kind.h"
#include "update/update_errors.h"

namespace orvik::update {
namespace {

struct DownloadRecord {
  std::string path;
  std::uint64_t total = 0;
  std::uint64_t received = 0;
};

// Exactly 0755, whatever the file had: runnable, and writable by the user only.
void make_executable(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return;
  (void)::chmod(path.c_str(), 0755);  // a failure shows as a failed start
}

// The installer as one open file, checked against the release key. The
// same descriptor is then executed (AppImage, .exe, .msi), so a file put in
// its place after the check is never what runs. A .deb is handed to
// xdg-open by path, which a descriptor cannot follow into the package tool;
// there the check relies on the update directory being the user's own and
// closed to everyone else, so only the user's own programs could swap it.
base::Expected<base::UniqueFd, std::string> open_signed_installer(
    const DownloadRecord& download, const ReleaseKey& key,
    const std::optional<std::string>& signature) {
  if (!signature) return base::Unexpected(std::string(kMissingSignature));
  // Never through a symbolic link, and non-blocking so that a FIFO planted
  // under the name cannot hang the command.
  base::UniqueFd file(
      ::open(download.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) return base::Unexpected(base::system_error_text(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) != download.received) {
    return base::Unexpected(std::string(kIncompleteDownload));
  }
  base::Expected<base::Ok, std::string> verified = verify_installer(file.get(), key, *signature);
  if (!verified) return base::Unexpected(std::move(verified).error());
  return file;
}

}  // namespace

base::Expected<std::string, std::string> install(UpdateSlot& slot,
                                                 std::shared_ptr<shell::AppHandle> app,
                                                 const InstallerCheck& check) {
  DownloadRecord download;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!slot.path) return base::Unexpected(std::string(kNoDownloadInProgress));
    download = DownloadRecord{*slot.path, slot.total, slot.received};
  }

  struct stat status {};
  if (::stat(download.path.c_str(), &status) != 0 || status.st_size == 0 ||
      static_cast<std::uint64_t>(status.st_size) != download.received) {
    return base::Unexpected(std::string(kIncompleteDownload));
  }
  if (download.total != 0 && download.total != download.received) {
    return base::Unexpected(std::string(kSizeMismatch));
  }

  const InstallerKind kind = installer_kind(download.path);
  base::ChildCommand command = installer_command(kind, download.path);
  base::UniqueFd checked;
  if (check.release_key != nullptr) {
    auto opened = open_signed_installer(download, *check.release_key, check.signature);
    if (!opened) return base::Unexpected(std::move(opened).error());
    checked = std::move(*opened);
    if (kind == InstallerKind::app_image) (void)::fchmod(checked.get(), 0755);
    if (command.lookup == base::ProgramLookup::exact_path) {
      command.lookup = base::ProgramLookup::descriptor;
      command.program_descriptor = checked.get();
    }
  } else if (kind == InstallerKind::app_image) {
    make_executable(download.path);
  }
  base::Expected<base::Ok, std::string> started = base::spawn_detached(command);
  if (!started) return base::Unexpected(std::move(started).error());

  // The installer runs already and expects the shell to go; without a thread
  // for the delay the run loop is asked to end straight after this answer.
  if (!start_delayed_exit(app)) (void)app->request_exit(0);
  return base::repair_utf8(download.path);
}

}  // namespace orvik::update
