#include "update/update_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/system_error.h"
#include "update/update_errors.h"

namespace orvik::update {
namespace {

constexpr const char* kUpdateDirectoryName = "orvik-update";

std::string parent_of(const std::string& path) {
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return {};
  std::size_t separator = path.find_last_of('/', end);
  if (separator == std::string::npos) return {};
  std::size_t parent_end = path.find_last_not_of('/', separator);
  return parent_end == std::string::npos ? std::string("/") : path.substr(0, parent_end + 1);
}

bool is_directory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir -p for the temporary directory itself: 0777 less the umask, as any
// other program would create it. An existing directory is success.
base::Expected<base::Ok, std::string> create_directories(const std::string& path) {
  if (path.empty() || is_directory(path)) return base::Ok{};
  if (::mkdir(path.c_str(), 0777) == 0) return base::Ok{};
  if (errno == ENOENT) {
    base::Expected<base::Ok, std::string> parent = create_directories(parent_of(path));
    if (!parent) return parent;
    if (::mkdir(path.c_str(), 0777) == 0) return base::Ok{};
  }
  const int error = errno;
  if (is_directory(path)) return base::Ok{};
  return base::Unexpected(base::system_error_text(error));
}

base::Expected<base::Ok, std::string> create_private_directory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return base::Ok{};
  if (errno != ENOENT) return base::Unexpected(base::system_error_text(errno));
  base::Expected<base::Ok, std::string> parents = create_directories(parent_of(path));
  if (!parents) return parents;
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return base::Ok{};
  return base::Unexpected(base::system_error_text(errno));
}

// Why the name could not be opened as a directory without following links.
std::string explain_not_a_directory(const std::string& path) {
  struct stat link_status {};
  if (::lstat(path.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode) &&
      is_directory(path)) {
    return std::string(kUpdateDirectoryIsSymlink);
  }
  // As mkdir reports a name that is taken by something else.
  return base::system_error_text(EEXIST);
}

}  // namespace

std::string join_path(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string update_directory_path() {
  const char* temporary = std::getenv("TMPDIR");
  return join_path(temporary != nullptr ? std::string(temporary) : std::string("/tmp"),
                   kUpdateDirectoryName);
}

base::Expected<base::UniqueFd, std::string> open_update_directory(const std::string& path) {
  base::Expected<base::Ok, std::string> created = create_private_directory(path);
  if (!created) return base::Unexpected(std::move(created).error());

  base::UniqueFd directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory) {
    if (errno == ENOTDIR || errno == ELOOP) return base::Unexpected(explain_not_a_directory(path));
    return base::Unexpected(base::system_error_text(errno));
  }

  // Checked on the open handle: a rename between the check and the use cannot
  // swap in another directory.
  struct stat status {};
  if (::fstat(directory.get(), &status) != 0) {
    return base::Unexpected(base::system_error_text(errno));
  }
  if (status.st_uid != ::geteuid()) {
    return base::Unexpected(std::string(kUpdateDirectoryForeignOwner));
  }
  // Ours but open to others (made by an older version, or by hand): closing
  // it is enough, and failing instead would refuse every update for good.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::fchmod(directory.get(), 0700) != 0) {
    return base::Unexpected(std::string(kUpdateDirectoryShared));
  }
  return directory;
}

}  // namespace orvik::update
