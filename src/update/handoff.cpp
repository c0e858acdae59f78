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
#include "update/installer_signature.h"
#include "update/update_errors.h"
#include "update/update_log.h"
#include "update/update_text.h"

namespace orvik::update {
namespace {

struct DownloadRecord {
  std::string path;
  std::uint64_t total = 0;
  std::uint64_t received = 0;
  std::shared_ptr<const base::UniqueFd> directory;  // as begin checked it
  std::string name;
};

// The installer as one open file, reached through the directory that begin
// checked: a rename of that directory since cannot put another file here.
// Never through a symbolic link, and non-blocking so that a FIFO planted
// under the name cannot hang the command. Nothing, or a file whose size is
// not what was received, is an incomplete download.
base::Expected<base::UniqueFd, std::string> open_downloaded_installer(
    const DownloadRecord& download) {
  base::UniqueFd file(::openat(download.directory->get(), download.name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size == 0 || static_cast<std::uint64_t>(status.st_size) != download.received) {
    return base::Unexpected(std::string(kIncompleteDownload));
  }
  return file;
}

// xdg-open takes a path, which a descriptor cannot stand in for: the path
// must still lead to the file that was checked.
bool path_leads_to(const std::string& path, int file) {
  struct stat by_path {};
  struct stat by_descriptor {};
  return ::stat(path.c_str(), &by_path) == 0 && ::fstat(file, &by_descriptor) == 0 &&
         by_path.st_dev == by_descriptor.st_dev && by_path.st_ino == by_descriptor.st_ino;
}

// Logs the refusal, with `reason` when it says more than the page's `error`.
base::Expected<std::string, std::string> refuse_install(std::string installer, std::string error,
                                                        std::optional<KeyId> key_id = std::nullopt,
                                                        const std::string& reason = {}) {
  log_update({UpdateStep::install, false, std::move(installer),
              reason.empty() ? error : error + ": " + reason, key_id});
  return base::Unexpected(std::move(error));
}

}  // namespace

base::Expected<std::string, std::string> install(UpdateSlot& slot,
                                                 const std::shared_ptr<shell::AppHandle>& app,
                                                 const InstallerCheck& check) {
  // Every check, in this order, before anything is started:
  // 1. a download is in progress (the slot is read under its lock, once);
  DownloadRecord download;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!slot.path || !slot.directory) {
      return refuse_install(std::string(), std::string(kNoDownloadInProgress));
    }
    download = DownloadRecord{*slot.path, slot.total, slot.received, slot.directory, slot.name};
  }
  // 2. the file holds exactly the bytes received;
  base::Expected<base::UniqueFd, std::string> installer = open_downloaded_installer(download);
  if (!installer) return refuse_install(download.path, std::move(installer).error());
  // 3. they are as many as announced;
  if (download.total != 0 && download.total != download.received) {
    return refuse_install(download.path, std::string(kSizeMismatch));
  }
  // 4. with release keys, the file carries its signature.
  std::optional<KeyId> signed_by;
  if (check.trust != nullptr) {
    if (!check.signature) return refuse_install(download.path, std::string(kMissingSignature));
    auto verified =
        verify_installer(installer->get(), *check.trust, download.name, *check.signature);
    if (!verified) {
      SignatureRefusal refusal = std::move(verified).error();
      return refuse_install(download.path, std::move(refusal.error), refusal.key_id,
                            refusal.reason);
    }
    signed_by = *verified;
  }

  // The very file that was checked is what starts: installers that run
  // themselves are executed from the open descriptor.
  const InstallerKind kind = installer_kind(download.path);
  base::ChildCommand command = installer_command(kind, download.path);
  // Exactly 0755, whatever the file had: runnable, and writable by the user
  // only. A failure shows as a failed start.
  if (kind == InstallerKind::app_image) (void)::fchmod(installer->get(), 0755);
  if (command.lookup == base::ProgramLookup::exact_path) {
    command.lookup = base::ProgramLookup::descriptor;
    command.program_descriptor = installer->get();
  } else if (!path_leads_to(download.path, installer->get())) {
    return refuse_install(download.path, std::string(kUpdateDirectoryMoved), signed_by);
  }
  base::Expected<base::Ok, std::string> started = base::spawn_detached(command);
  if (!started) {
    std::string error = std::move(started).error();
    // The one start failure a user can mend, told in words: the program that
    // opens packages is missing (xdg-utils is only recommended).
    if (kind == InstallerKind::file_opener && error == base::system_error_text(ENOENT)) {
      error = package_opener_missing_error();
    }
    return refuse_install(download.path, std::move(error), signed_by);
  }
  log_update({UpdateStep::install, true, download.path,
              std::string(signed_by ? "started, signed" : "started, unchecked"), signed_by});

  // The installer runs already and expects the shell to go; without a thread
  // for the delay the run loop is asked to end straight after this answer.
  if (!start_delayed_exit(app)) (void)app->request_exit(0);
  return base::repair_utf8(download.path);
}

}  // namespace orvik::update
