/*
 * Handles file names for the store: trimming a name, cutting a volatile marker, testing whether a
 * path exists and removing a file. Removal leaves alone anything at the name that is neither a
 * regular file nor a symbolic link. Each failure becomes an RMFILE warning in an Outcome, which
 * the one-argument overload writes out at once.
 */
#include "vanta/core/internal/paths.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta {

std::string file_name(std::string_view path_value) { return std::string(trim(path_value)); }

bool cut_volatile_marker(std::string& path) {
  const std::size_t width = path.size();
  // Takes the earlier of the two markers, or npos when neither appears; each marker is matched
  // together with its leading blank.
  const std::size_t at = std::min(path.find(" -v"), path.find(" -V"));
  if (at == std::string::npos) return false;
  path = pad(std::string_view(path).substr(0, at), width);
  return true;
}

bool path_exists(std::string_view file) {
  struct stat info;
  return !file.empty() && ::stat(std::string(file).c_str(), &info) == 0;
}

int remove_file(std::string_view file) {
  Outcome removed;
  const int rc = remove_file(file, removed);
  removed.write();
  return rc;
}

int remove_file(std::string_view file, Outcome& outcome) {
  const std::string name(file);
  // Only a file (or a link to one) is ever removed: a device, a pipe or a
  // directory at the name is left alone.
  struct stat info;
  if (::lstat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    outcome.add(warning("RMFILE", 0, 0, "Not a regular file, left in place: " + name));
    return -1;
  }
  // Cleared first, so that a failure that sets no errno is not reported with a stale reason.
  errno = 0;
  const int rc = ::unlink(name.c_str());
  if (rc != 0) {
    const char* reason = errno != 0 ? std::strerror(errno) : nullptr;
    outcome.add(warning("RMFILE", 0, 0, reason && *reason ? reason : "Error unlinking file"));
  }
  return rc;
}

}  // namespace vanta
