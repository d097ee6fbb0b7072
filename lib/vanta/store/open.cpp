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
#include "vanta/store/internal/open_checks.hpp"
#include "vanta/store/internal/open_file.hpp"
#include "vanta/store/report.hpp"

namespace vanta {
namespace {

constexpr std::size_t PATH_WIDTH = 512;

Block warn(std::string text) { return warning("OPEN3", 0, 0, std::move(text)); }

// A request for a file that is already open in slot `fid`.  `name` is the
// logical name as the caller passed it.  `anew` is set when the file is
// to be created again in a slot of its own (it was closed here).
Outcome reopen(int fid, std::string_view fname, const std::string& name, int fstatus, bool& anew) {
  const FileSlot& slot = open_file_table().slot(fid);
  switch (fstatus) {
    case FSNEW3:
      return warn("File " + name + " already opened; cannot subsequently create it \"NEW\".");
    case FSUNKN3:
      if (slot.RDONLY3) return warn("File " + name + " already opened READONLY; Cannot subsequently open it \"UNKNOWN\".");
      return compare_with_file(fid);
    case FSRDWR3:
      if (slot.RDONLY3)
        return warn("File " + name + " already opened READONLY; cannot subsequently open it for READ/WRITE.");
      return {};
    case FSCREA3: {
      Outcome reopened = check_description(fname);
      if (!reopened.ok()) return reopened.add(warn("Error:  bad file description in FDESC"));
      reopened.add(warn("File " + name + " already opened. Closing, deleting, and re-opening it"));
      // close3 writes its own lines.
      reopened.write_pending();
      if (!close3(fname))
        return reopened.fail(warn("File " + name + " already opened. Could not close to reopen with status FSCREA3"));
      anew = true;
      return reopened;
    }
    default:
      return {};
  }
}

void not_available(Outcome& outcome, const std::string& name, const std::string& file) {
  outcome.add(message({name + ":" + file})).fail(warn("File not available."));
}

// Creates the file through crtfil3, which writes its own lines: what was
// noted comes first.
void create(Outcome& outcome, const std::string& file, int fid, const std::string& program) {
  outcome.write_pending();
  if (!crtfil3(file, fid, program)) outcome.fail();
}

// Hands the reserved slot to the kind of file its path selects, for the
// requested status, and adds what that came to to `outcome`.  `path` may
// lose a kind prefix.
void open_by_kind(int fid, const std::string& name, std::string& path, int fstatus, std::string_view pgname,
                  Outcome& outcome) {
  StorageFile* kind = select_kind(fid, path, name, fstatus, outcome);
  if (!kind) return;
  const std::string program = pad(pgname, NAMLEN3);
  const std::string file = file_name(path);
  if (kind->created_on_open()) {
    // The in-memory kinds' creations end in the buffer store's own routines.
    outcome.write_pending();
    outcome.add(kind->create(file, program));
    return;
  }

  // A file list is read-only and never exists as one file.
  const bool exists = kind->names_a_file() && kind->exists(file);
  switch (fstatus) {
    case FSREAD3:
      if (exists || !kind->names_a_file())
        open_file(file, fid, 0, program, outcome);
      else
        not_available(outcome, name, file);
      return;
    case FSRDWR3:
      if (exists)
        open_file(file, fid, 1, program, outcome);
      else
        not_available(outcome, name, file);
      return;
    case FSNEW3:
      if (exists)
        outcome.fail();
      else
        create(outcome, file, fid, program);
      return;
    case FSUNKN3: {
      if (!exists) return create(outcome, file, fid, program);
      if (!open_file(file, fid, 1, program, outcome)) return;
      const Outcome compared = compare_with_file(fid);
      outcome.add(compared);
      if (!compared.ok()) {
        if (kind->writes_own_lines()) outcome.write_pending();
        outcome.note(kind->abandon());
      }
      return;
    }
    case FSCREA3:
      // Only the very file that is then created is removed, and never one
      // another process is writing (the kind's removal takes its lock first).
      if (exists) {
        int error = 0;
        outcome.add(kind->remove(file, error));
        if (error != 0) {
          outcome.fail(warn("Error number" + right(error, 9) + "  removing " + name + " from pathname:"));
          outcome.add(message({file}));
          return;
        }
      }
      return create(outcome, file, fid, program);
    default:
      outcome.fail(warn("File opening error:  illegal FSTATUS argument."));
      outcome.add(message({"Legal values: 1-READONLY, 2-READ/WRITE, 3-NEW, 4-UNKNOWN"}));
      outcome.add(message({"Value supplied by caller:" + right(fstatus, 9)}));
      return;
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
  Outcome outcome;
  if (open_fid > 0) {
    bool anew = false;
    outcome.add(reopen(open_fid, fname, name, fstatus, anew));
    if (!anew) return report(outcome);
  } else if (fstatus == FSNEW3 || fstatus == FSUNKN3 || fstatus == FSCREA3) {
    outcome.add(check_description(fname));
    if (!outcome.ok()) return report(outcome.add(warn("Error:   bad file description in FDESC")));
  }

  const int fid = lowest_free_slot();
  if (fid == 0)
    return report(outcome.fail(warn("Could not open " + name + "Maximum number of files already have been opened.")));

  std::string path(PATH_WIDTH, ' ');
  nameval(fname, path);
  FileSlot& slot = claim_slot(fid, fname);
  slot.VOLATILE3 = cut_volatile_marker(path);
  slot.RDONLY3 = (fstatus == FSREAD3);

  open_by_kind(fid, name, path, fstatus, pgname, outcome);
  // The lines come before whatever the release or the open report write.
  if (!report(outcome)) {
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
