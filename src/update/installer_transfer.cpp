#include "update/installer_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "base/system_error.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "update/base64_chunk.h"
#include "update/earlier_installers.h"
#include "update/installer_kind.h"
#include "update/installer_name.h"
#include "update/update_directory.h"
#include "update/update_errors.h"
#include "update/update_log.h"
#include "update/update_progress.h"
#include "update/update_text.h"
#include "update/write_all.h"

namespace orvik::update {
namespace {

// Never through a symbolic link: the installer is the file we wrote, in our
// own directory, and nothing a link might point at. Non-blocking so that a
// FIFO planted under the name cannot hang the user interface.
constexpr int kInstallerOpenFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The new, empty installer, open and claimed for this download.
base::Expected<base::UniqueFd, std::string> create_empty_installer(int directory,
                                                                   const std::string& name) {
  // More than one round only when another copy's clean-up removes the file
  // between its creation and the claim, which it can do once at most.
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    base::UniqueFd file(
        ::openat(directory, name.c_str(), kInstallerOpenFlags | O_CREAT | O_TRUNC, 0666));
    if (!file) return base::Unexpected(base::system_error_text(errno));
    // A file that someone else left while the directory was open to others
    // (it is made private only now) would stay theirs to rewrite: a new one
    // of our own takes its name.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
      return base::Unexpected(base::system_error_text(errno));
    }
    if (status.st_uid != ::geteuid()) {
      file.reset();
      if (::unlinkat(directory, name.c_str(), 0) != 0 && errno != ENOENT) {
        return base::Unexpected(base::system_error_text(errno));
      }
      file.reset(::openat(directory, name.c_str(), kInstallerOpenFlags | O_CREAT | O_EXCL, 0666));
      if (!file) return base::Unexpected(base::system_error_text(errno));
    } else if ((status.st_mode & 0111) != 0 && ::fchmod(file.get(), status.st_mode & 07666) != 0) {
      // An earlier hand-off made the file of this name runnable; emptied and
      // refilled, it stays unchecked until its own hand-off, and must not be
      // runnable meanwhile.
      return base::Unexpected(base::system_error_text(errno));
    }
    // The claim is held read-only: a program cannot be started from a file
    // that is open for writing.
    file.reset();
    base::UniqueFd claim(
        ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (claim && claim_installer(directory, name, claim)) return claim;
    if (!claim && errno != ENOENT) return base::Unexpected(base::system_error_text(errno));
  }
  return base::Unexpected(base::system_error_text(ENOENT));
}

// An installer that starts itself is executed from the update directory,
// which a noexec mount forbids: better said now than after the download.
bool may_run_programs_from(int directory) {
  struct statvfs status {};
  return ::fstatvfs(directory, &status) != 0 || (status.f_flag & ST_NOEXEC) == 0;
}

// The page's name as the log shows a refused one: cut, as it may be long.
std::string proposed_name_for_log(const std::string& filename) {
  constexpr std::size_t kShown = 160;
  if (filename.size() <= kShown) return base::repair_utf8(filename);
  return base::repair_utf8(std::string_view(filename).substr(0, kShown)) + "...";
}

base::Expected<std::string, std::string> refuse_begin(std::string installer, std::string error) {
  log_update({UpdateStep::begin, false, std::move(installer), error, std::nullopt});
  return base::Unexpected(std::move(error));
}

// Appends under the slot's lock (held by the caller), so that chunks never
// interleave and `received` counts exactly the bytes that reached the file.
// A file system may report a failed write only when the file is closed
// (network and user-space file systems, quotas), so that counts as well.
base::Expected<base::Ok, std::string> append_to_installer(int directory, const std::string& name,
                                                          const std::uint8_t* bytes,
                                                          std::size_t size) {
  base::UniqueFd file(::openat(directory, name.c_str(), kInstallerOpenFlags | O_APPEND));
  if (!file) return base::Unexpected(base::system_error_text(errno));
  base::Expected<base::Ok, std::string> written = write_all(file.get(), bytes, size);
  if (!written) return written;
  // Linux releases the descriptor even when close() fails, EINTR included.
  if (::close(file.release()) != 0 && errno != EINTR) {
    return base::Unexpected(base::system_error_text(errno));
  }
  return base::Ok{};
}

}  // namespace

base::Expected<std::string, std::string> begin(UpdateSlot& slot, const std::string& filename,
                                               std::optional<std::uint64_t> total) {
  base::Expected<std::string, std::string> name = clean_installer_name(filename);
  if (!name) return refuse_begin(proposed_name_for_log(filename), std::move(name).error());

  const std::string directory_path = update_directory_path();
  std::string path = join_path(directory_path, *name);
  base::Expected<base::UniqueFd, std::string> directory = open_update_directory(directory_path);
  if (!directory) return refuse_begin(path, std::move(directory).error());
  if (installer_kind(*name) != InstallerKind::file_opener &&
      !may_run_programs_from(directory->get())) {
    return refuse_begin(path, update_directory_noexec_error(directory_path));
  }
  base::Expected<base::UniqueFd, std::string> claim =
      create_empty_installer(directory->get(), *name);
  if (!claim) return refuse_begin(path, std::move(claim).error());

  auto checked_directory = std::make_shared<const base::UniqueFd>(std::move(*directory));
  base::UniqueFd previous_claim;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.path = path;
    slot.total = total.value_or(0);
    slot.received = 0;
    slot.directory = checked_directory;
    slot.name = *name;
    previous_claim = std::exchange(slot.claim, std::move(*claim));
  }
  // The earlier download of this slot is one of those left now.
  previous_claim.reset();
  const std::size_t removed = remove_earlier_installers(checked_directory->get(), *name);
  log_update({UpdateStep::begin, true, path,
              removed == 0 ? std::string()
                           : "removed " + std::to_string(removed) + " earlier installer" +
                                 (removed == 1 ? "" : "s"),
              std::nullopt});
  return base::repair_utf8(path);
}

base::Expected<std::uint64_t, std::string> chunk(UpdateSlot& slot, std::string data,
                                                 shell::AppHandle& app) {
  // Decoded into the text's own buffer, which is then written as it is.
  const std::optional<std::size_t> size = decode_base64_in_place(data);
  if (!size) return base::Unexpected(std::string(kBadBase64));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());

  std::uint64_t received = 0;
  std::uint64_t total = 0;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!slot.path || !slot.directory) {
      return base::Unexpected(std::string(kNoDownloadInProgress));
    }
    base::Expected<base::Ok, std::string> appended =
        append_to_installer(slot.directory->get(), slot.name, bytes, *size);
    if (!appended) return base::Unexpected(std::move(appended).error());
    slot.received += *size;
    received = slot.received;
    total = slot.total;
  }

  // Outside the lock: a page's listener must never wait on the slot. A page
  // that cannot be reached does not undo the chunk.
  (void)app.emit(kProgressEvent, to_json(make_progress(received, total)));
  return received;
}

}  // namespace orvik::update
