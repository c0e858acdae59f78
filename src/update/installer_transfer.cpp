#include "update/installer_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "base/system_error.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "update/base64_chunk.h"
#include "update/installer_name.h"
#include "update/update_directory.h"
#include "update/update_errors.h"
#include "update/update_progress.h"
#include "update/write_all.h"

namespace orvik::update {
namespace {

// Never through a symbolic link: the installer is the file we wrote, in our
// own directory, and nothing a link might point at. Non-blocking so that a
// FIFO planted under the name cannot hang the user interface.
constexpr int kInstallerOpenFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

base::Expected<base::Ok, std::string> create_empty_installer(int directory,
                                                             const std::string& name) {
  base::UniqueFd file(
      ::openat(directory, name.c_str(), kInstallerOpenFlags | O_CREAT | O_TRUNC, 0666));
  if (!file) return base::Unexpected(base::system_error_text(errno));
  // A file that someone else left while the directory was open to others
  // (it is made private only now) would stay theirs to rewrite: a new one
  // of our own takes its name.
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return base::Unexpected(base::system_error_text(errno));
  if (status.st_uid == ::geteuid()) return base::Ok{};
  file.reset();
  if (::unlinkat(directory, name.c_str(), 0) != 0 && errno != ENOENT) {
    return base::Unexpected(base::system_error_text(errno));
  }
  file.reset(::openat(directory, name.c_str(), kInstallerOpenFlags | O_CREAT | O_EXCL, 0666));
  if (!file) return base::Unexpected(base::system_error_text(errno));
  return base::Ok{};
}

// Appends under the slot's lock (held by the caller), so that chunks never
// interleave and `received` counts exactly the bytes that reached the file.
// A file system may report a failed write only when the file is closed
// (network and user-space file systems, quotas), so that counts as well.
base::Expected<base::Ok, std::string> append_to_installer(int directory, const std::string& name,
                                                          const DecodedChunk& bytes) {
  base::UniqueFd file(::openat(directory, name.c_str(), kInstallerOpenFlags | O_APPEND));
  if (!file) return base::Unexpected(base::system_error_text(errno));
  base::Expected<base::Ok, std::string> written = write_all(file.get(), bytes.data(), bytes.size());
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
  if (!name) return name;

  const std::string directory_path = update_directory_path();
  base::Expected<base::UniqueFd, std::string> directory = open_update_directory(directory_path);
  if (!directory) return base::Unexpected(std::move(directory).error());
  base::Expected<base::Ok, std::string> created = create_empty_installer(directory->get(), *name);
  if (!created) return base::Unexpected(std::move(created).error());

  std::string path = join_path(directory_path, *name);
  auto checked_directory = std::make_shared<const base::UniqueFd>(std::move(*directory));
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.path = path;
    slot.total = total.value_or(0);
    slot.received = 0;
    slot.directory = std::move(checked_directory);
    slot.name = std::move(*name);
  }
  return base::repair_utf8(path);
}

base::Expected<std::uint64_t, std::string> chunk(UpdateSlot& slot, std::string_view data,
                                                 shell::AppHandle& app) {
  base::Expected<DecodedChunk, std::string> bytes = decode_base64_chunk(data);
  if (!bytes) return base::Unexpected(std::move(bytes).error());

  std::uint64_t received = 0;
  std::uint64_t total = 0;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!slot.path || !slot.directory) {
      return base::Unexpected(std::string(kNoDownloadInProgress));
    }
    base::Expected<base::Ok, std::string> appended =
        append_to_installer(slot.directory->get(), slot.name, *bytes);
    if (!appended) return base::Unexpected(std::move(appended).error());
    slot.received += bytes->size();
    received = slot.received;
    total = slot.total;
  }

  // Outside the lock: a page's listener must never wait on the slot. A page
  // that cannot be reached does not undo the chunk.
  (void)app.emit(kProgressEvent, to_json(make_progress(received, total)));
  return received;
}

}  // namespace orvik::update
