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
      return base::Unexpected(std::string(kNoDownloadInProgress));
    }
    download = DownloadRecord{*slot.path, slot.total, slot.received, slot.directory, slot.name};
  }
  // 2. the file holds exactly the bytes received;
  base::Expected<base::UniqueFd, std::string> installer = open_downloaded_installer(download);
  if (!installer) return base::Unexpected(std::move(installer).error());
  // 3. they are as many as announced;
  if (download.total != 0 && download.total != download.received) {
    return base::Unexpected(std::string(kSizeMismatch));
  }
  // 4. with a release key, the file carries its signature.
  if (check.release_key != nullptr) {
    if (!check.signature) return base::Unexpected(std::string(kMissingSignature));
    base::Expected<base::Ok, std::string> verified =
        verify_installer(installer->get(), *check.release_key, *check.signature);
    if (!verified) return base::Unexpected(std::move(verified).error());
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
    return base::Unexpected(std::string(kUpdateDirectoryMoved));
  }
  base::Expected<base::Ok, std::string> started = base::spawn_detached(command);
  if (!started) return base::Unexpected(std::move(started).error());

  // The installer runs already and expects the shell to go; without a thread
  // for the delay the run loop is asked to end straight after this answer.
  if (!start_delayed_exit(app)) (void)app->request_exit(0);
  return base::repair_utf8(download.path);
}

}  // namespace orvik::update
