#include "update/earlier_installers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "update/installer_name.h"

namespace orvik::update {
namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in `directory`, not followed if it is a link, is `file`.
bool name_leads_to(int directory, const std::string& name, int file) {
  struct stat by_name {};
  struct stat by_descriptor {};
  return ::fstatat(directory, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(file, &by_descriptor) == 0 && same_file(by_name, by_descriptor);
}

int lock(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

struct DirectoryCloser {
  void operator()(DIR* listing) const { ::closedir(listing); }
};

std::vector<std::string> entry_names(int directory) {
  std::vector<std::string> names;
  // A descriptor of its own: reading the listing moves its offset.
  const int own = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return names;
  const std::unique_ptr<DIR, DirectoryCloser> listing(::fdopendir(own));
  if (!listing) {
    ::close(own);
    return names;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    names.emplace_back(entry->d_name);
  }
  return names;
}

bool is_earlier_installer(int directory, const std::string& name, const std::string& keep) {
  if (name == keep) return false;
  auto cleaned = clean_installer_name(name);
  if (!cleaned || *cleaned != name) return false;
  struct stat status {};
  return ::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(status.st_mode);
}

}  // namespace

bool claim_installer(int directory, const std::string& name, const base::UniqueFd& file) {
  // A file system without locks cannot protect the download; it goes on
  // unprotected rather than not at all.
  if (lock(file.get(), LOCK_SH) != 0) return true;
  return name_leads_to(directory, name, file.get());
}

std::size_t remove_earlier_installers(int directory, const std::string& keep) {
  std::size_t removed = 0;
  for (const std::string& name : entry_names(directory)) {
    if (!is_earlier_installer(directory, name, keep)) continue;
    // Opened, never followed, and non-blocking so that a FIFO planted under
    // the name since cannot hang the begin.
    base::UniqueFd file(
        ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (lock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a download holds it
    if (!name_leads_to(directory, name, file.get())) continue;
    if (::unlinkat(directory, name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace orvik::update
