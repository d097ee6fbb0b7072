#include "vanta/store/open.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "vanta/foundation/env.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/storage/buffers.hpp"
#include "vanta/storage/list.hpp"
#include "vanta/store/checks.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/create.hpp"
#include "vanta/store/header.hpp"
#include "vanta/store/ncio.hpp"
#include "vanta/store/report.hpp"
#include "vanta/store/table.hpp"

namespace vanta {
namespace {

constexpr std::size_t PATH_WIDTH = 512;

void warn(std::string_view text) { m3warn("OPEN3", 0, 0, text); }

// Closes the file that a failed open of slot `fid` still holds.
void close_held_file(int fid) {
  FileSlot& slot = open_file_table().slot(fid);
  if (slot.NCID3 >= 0) {
    const int ncid = slot.NCID3;
    const int status = nc::call("nc_close", [&] { return nc_close(ncid); });
    if (status != NC_NOERR) m3abort(slot.LNAME3, fid, status, "Error closing netCDF file");
    slot.NCID3 = NOVALUE3;
  } else if (slot.NCID3 == BINFILE3 && binary_files().fstate[static_cast<std::size_t>(fid - 1)]) {
    // A binary file that failed to open has already been dropped.
    closebin3(fid);
  }
}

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

// Hands the reserved slot to the store that serves the path's kind of file
// and the requested status.  `path` may lose a kind prefix.
bool open_by_kind(int fid, const std::string& name, std::string& path, int fstatus, std::string_view pgname) {
  FileSlot& slot = open_file_table().slot(fid);
  const std::string kind = upper(std::string_view(path).substr(0, 8));
  bool is_list = false;
  bool exists = false;
  if (kind == "BUFFERED") return crtbuf3(fid);
  if (kind == "VIRTUAL ") {
    warn("VIRTUAL files not implemented in this VANTA version");
    return false;
  }
  if (kind.starts_with("BIN:")) {
    slot.NCID3 = BINFILE3;
    path = path.substr(4);
    exists = path_exists(std::string(trim(path)));
  } else if (kind.starts_with("LIST:")) {
    if (fstatus != FSREAD3) {
      m3msg2(name + ":" + std::string(trim(path)));
      warn("LIST-File not readonly.");
      return false;
    }
    slot.NCID3 = LSTFILE3;
    is_list = true;
  } else {
    exists = path_exists(std::string(trim(path)));
  }

  const std::string file(trim(path));
  const std::string program = pad(pgname, NAMLEN3);
  switch (fstatus) {
    case FSREAD3:
      if (exists) return opnfil3(file, fid, 0, program);
      if (is_list) return opnlist3(fid, program);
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
      if (!opnfil3(file, fid, 1, program)) {
        close_held_file(fid);
        return false;
      }
      if (!chkfil3(fid)) {
        release_slot(fid);
        close_held_file(fid);
        return false;
      }
      return true;
    case FSCREA3:
      if (exists) {
        const int removed = rmfile(file);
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

bool open3(std::string_view fname, int fstatus, std::string_view pgname) {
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
  FileSlot& slot = open_file_table().slot(fid);
  slot.VOLATILE3 = cut_volatile_marker(path);
  slot.LNAME3 = pad(fname.substr(0, std::min<std::size_t>(fname.size(), NAMLEN3)), NAMLEN3);
  index_slot_name(fid);
  slot.NCID3 = 0;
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
