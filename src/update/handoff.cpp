#include "update/handoff.h"

#include <sys/stat.h>

#include <mutex>

#include "base/child_process.h"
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

}  // namespace

base::Expected<std::string, std::string> install(UpdateSlot& slot,
                                                 std::shared_ptr<shell::AppHandle> app) {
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
  if (kind == InstallerKind::app_image) make_executable(download.path);
  base::Expected<base::Ok, std::string> started =
      base::spawn_detached(installer_command(kind, download.path));
  if (!started) return base::Unexpected(std::move(started).error());

  // The installer runs already and expects the shell to go; without a thread
  // for the delay the run loop is asked to end straight after this answer.
  if (!start_delayed_exit(app)) (void)app->request_exit(0);
  return base::repair_utf8(download.path);
}

}  // namespace orvik::update
