#include "vanta/store/open.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/checks.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/create.hpp"
#include "vanta/store/header.hpp"
#include "vanta/store/report.hpp"

namespace vanta {
namespace {

constexpr std::size_t PATH_WIDTH = 512;

void warn(std::string_view text) { m3warn("OPEN3", 0, 0, text); }

enum class Reopen { Fail, Succeed, CreateAnew };

// A request for a file that is already open in slot `fid`.  `name` is the
// logical name as the caller passed it.
Reopen reopen(int fid, std::string_view fname, const std::string& name, int fstatus) {
  const FileSlot& slot = open_file_table().slot(fid);
  switch (fstatus) {
    case FSNEW3:
      warn("File " + name + " already opened; cannot subsequently create it \"NEW\".");
      return Reopen::Fail;
    case FSUNKN3:
      if (slot.RDONLY3) {
        warn("File " + name + " already opened READONLY; Cannot subsequently open it \"UNKNOWN\".");
        return Reopen::Fail;
      }
      return chkfil3(fid) ? Reopen::Succeed : Reopen::Fail;
    case FSRDWR3:
      if (slot.RDONLY3) {
        warn("File " + name + " already opened READONLY; cannot subsequently open it for READ/WRITE.");
        return Reopen::Fail;
      }
      return Reopen::Succeed;
    case FSCREA3:
      if (!ckdesc3(fname)) {
        warn("Error:  bad file description in FDESC");
        return Reopen::Fail;
      }
      warn("File " + name + " already opened. Closing, deleting, and re-opening it");
      if (!close3(fname)) {
        warn("File " + name + " already opened. Could not close to reopen with status FSCREA3");
        return Reopen::Fail;
      }
      return Reopen::CreateAnew;
    default:
      return Reopen::Succeed;
  }
}

void not_available(const std::string& name, const std::string& file) {
  m3msg2(name + ":" + file);
  warn("File not available.");
}

// Hands the reserved slot to the kind of file its path selects, for the
// requested status.  `path` may lose a kind prefix.
bool open_by_kind(int fid, const std::string& name, std::string& path, int fstatus, std::string_view pgname) {
  StorageFile* kind = select_kind(fid, path, name, fstatus);
  if (!kind) return false;
  const std::string program = pad(pgname, NAMLEN3);
  const std::string file = file_name(path);
  if (kind->created_on_open()) return report(kind->create(file, program));

  // A file list is read-only and never exists as one file.
  const bool exists = kind->names_a_file() && kind->exists(file);
  switch (fstatus) {
    case FSREAD3:
      if (exists || !kind->names_a_file()) return opnfil3(file, fid, 0, program);
      not_available(name, file);
      return false;
    case FSRDWR3:
      if (exists) return opnfil3(file, fid, 1, program);
      not_available(name, file);
      return false;
    case FSNEW3:
      return !exists && crtfil3(file, fid, program);
    case FSUNKN3:
      if (!exists) return crtfil3(file, fid, program);
      if (!opnfil3(file, fid, 1, program)) return false;
      if (!chkfil3(fid)) {
        kind->abandon();
        return false;
      }
      return true;
    case FSCREA3:
      // Only the very file that is then created is removed, and never one
      // another process is writing (the kind's removal takes its lock first).
      if (exists) {
        const int removed = kind->remove(file);
        if (removed != 0) {
          warn("Error number" + right(removed, 9) + "  removing " + name + " from pathname:");
          m3msg2(file);
          return false;
        }
      }
      return crtfil3(file, fid, program);
    default:
      warn("File opening error:  illegal FSTATUS argument.");
      m3msg2("Legal values: 1-READONLY, 2-READ/WRITE, 3-NEW, 4-UNKNOWN");
      m3msg2("Value supplied by caller:" + right(fstatus, 9));
      return false;
  }
}

}  // namespace

namespace {

// The present path value of a logical name, its volatile marker taken off
// (`volatile_file` tells whether it had one), and the position and length
// of the file in it; false for a kind that is not one file on disk.
bool locate_file(std::string_view fname, std::string& path, bool& volatile_file, std::size_t& at,
                 std::size_t& length) {
  path.assign(PATH_WIDTH, ' ');
  nameval(fname, path);
  volatile_file = cut_volatile_marker(path);
  const PathKind kind = path_kind(path);
  if (kind.names != PathNames::file) return false;
  at = kind.cut;
  length = file_name(std::string_view(path).substr(at)).size();
  return length > 0;
}

}  // namespace

std::string file_of(std::string_view fname) {
  const ApiGuard api_guard;
  std::string path;
  bool volatile_file = false;
  std::size_t at = 0, length = 0;
  if (!locate_file(fname, path, volatile_file, at, length)) return {};
  return path.substr(at, length);
}

std::vector<std::string> files_of(std::string_view fname) {
  const ApiGuard api_guard;
  std::string path(PATH_WIDTH, ' ');
  nameval(fname, path);
  cut_volatile_marker(path);
  if (path_kind(path).names != PathNames::logical_names) {
    std::string file = file_of(fname);
    if (file.empty()) return {};
    return {file};
  }
  std::vector<std::string> members(MAXLIST3);
  int count = 0;
  if (!strlist(fname, "Logical name list", MAXLIST3, count, members)) return {};
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    // Members are files on disk; a member named as a list again is not followed.
    std::string file = file_of(trim(members[static_cast<std::size_t>(i)]));
    if (!file.empty()) files.push_back(std::move(file));
  }
  return files;
}

std::string path_value_for(std::string_view fname, std::string_view file) {
  const ApiGuard api_guard;
  std::string path;
  bool volatile_file = false;
  std::size_t at = 0, length = 0;
  if (!locate_file(fname, path, volatile_file, at, length)) return {};
  return path.substr(0, at) + std::string(file) + (volatile_file ? " -v" : "");
}

bool open3(std::string_view fname, int fstatus, std::string_view pgname) {
  const ApiGuard api_guard;
  const std::string name(fname);
  const int open_fid = name2fid(fname);
  if (open_fid < 0) return false;
  if (open_fid > 0) {
    const Reopen outcome = reopen(open_fid, fname, name, fstatus);
    if (outcome != Reopen::CreateAnew) return outcome == Reopen::Succeed;
  } else if (fstatus == FSNEW3 || fstatus == FSUNKN3 || fstatus == FSCREA3) {
    if (!ckdesc3(fname)) {
      warn("Error:   bad file description in FDESC");
      return false;
    }
  }

  const int fid = lowest_free_slot();
  if (fid == 0) {
    warn("Could not open " + name + "Maximum number of files already have been opened.");
    return false;
  }

  std::string path(PATH_WIDTH, ' ');
  nameval(fname, path);
  FileSlot& slot = claim_slot(fid, fname);
  slot.VOLATILE3 = cut_volatile_marker(path);
  slot.RDONLY3 = (fstatus == FSREAD3);

  if (!open_by_kind(fid, name, path, fstatus, pgname)) {
    release_slot(fid);
    return false;
  }
  forget_variable_names(fid);  // the variables were just read
  LibraryState& st = library_state();
  st.NSLOTS3 = std::max(st.NSLOTS3, fid);
  opnlog3(fid, trim(path), fstatus);
  return true;
}

}  // namespace vanta
