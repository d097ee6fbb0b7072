#include "vanta/store/close.hpp"

#include <netcdf.h>

#include <string>

#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/storage/buffers.hpp"
#include "vanta/storage/dict.hpp"
#include "vanta/storage/list.hpp"
#include "vanta/store/ncio.hpp"
#include "vanta/store/table.hpp"

namespace vanta {
namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

int close_netcdf(int ncid) { return nc::call("nc_close", [&] { return nc_close(ncid); }); }
int sync_netcdf(int ncid) { return nc::call("nc_sync", [&] { return nc_sync(ncid); }); }

// The warning block of close3() and shut3(): the texts, then the netCDF
// status when there is one.
void warning_block(const char* routine, std::initializer_list<std::string> texts, const int* status) {
  log_line("");
  log_line("");
  log_line(std::string("     >>> WARNING in subroutine ") + routine + " <<<");
  for (const std::string& text : texts) log_line("     " + std::string(trim(text)));
  if (!status) return;
  log_line("     netCDF error number" + right(*status, 5));
  log_line("");
  log_line("");
}

// Everything a closed slot keeps of its file is forgotten.
void forget(int fid) {
  bufdel3(fid);
  dict_forget(fid);
  list_forget_member(fid);
  release_slot(fid);
}

}  // namespace

bool close3(std::string_view fname) {
  const int fid = name2fid(fname);
  if (fid <= 0) {
    m3msg2("File " + quoted(fname) + " not currently open");
    return false;
  }
  const FileSlot& s = open_file_table().slot(fid);
  if (s.NCID3 >= 0) {
    const int status = close_netcdf(s.NCID3);
    if (status != NC_NOERR) {
      const std::string line = "Error closing netCDF file " + quoted(fname);
      m3msg2(line);
      log_line("");
      log_line("");
      log_line("     >>> WARNING in subroutine CLOSE3 <<<");
      log_line("     netCDF error number" + right(status, 5));
      log_line("     " + line);
      log_line("");
      log_line("");
      return false;
    }
  } else if (s.NCID3 == BINFILE3 && closebin3(fid) == 0) {
    m3msg2("Error closing BINFIL3 file " + quoted(fname));
    return false;
  } else if (s.NCID3 == LSTFILE3) {
    // The members were opened for the sequence alone.
    close_list_members(fid);
  }
  forget(fid);
  m3msg2("Closing file " + std::string(fname));
  return true;
}

bool syncfid(int fid) {
  OpenFileTable& t = open_file_table();
  const FileSlot& s = t.slot(fid);
  const std::string lname = quoted(trim(s.LNAME3));
  if (s.NCID3 >= 0) {
    const int status = sync_netcdf(s.NCID3);
    if (status == NC_NOERR) return true;
    m3msg2("Error flushing netCDF file " + lname);
    m3msg2("netCDF error number" + right(status, 9));
    return false;
  }
  if (s.NCID3 == BINFILE3) {
    if (flushbin3(fid) != 0) return true;
    m3msg2("Error flushing BINIO3 file " + lname);
    return false;
  }
  if (s.NCID3 == LSTFILE3) {
    bool ok = true;
    const int first = t.LISTFIRST3[static_cast<std::size_t>(fid)];
    for (int e = first; e < first + t.LISTCOUNT3[static_cast<std::size_t>(fid)]; ++e) {
      if (e < 1 || e > MAXLIST3) break;
      const int member = t.members[static_cast<std::size_t>(e)].MEMBER3;
      if (member < 1 || member > MAXFILES3) continue;
      const int ncid = t.slot(member).NCID3;
      if (ncid >= 0)
        ok = sync_netcdf(ncid) == NC_NOERR && ok;
      else if (ncid == BINFILE3)
        ok = flushbin3(member) != 0 && ok;
    }
    if (!ok) m3msg2("Error flushing list file " + lname);
    return ok;
  }
  return true;
}

bool shut3() {
  LibraryState& st = library_state();
  if (!st.INITDONE3) return true;
  OpenFileTable& t = open_file_table();
  bool ok = true;
  for (int fid = 1; fid <= st.NSLOTS3 && fid <= MAXFILES3; ++fid) {
    const FileSlot& s = t.slot(fid);
    if (s.in_use()) {
      if (s.NCID3 >= 0) {
        const int status = close_netcdf(s.NCID3);
        if (status != NC_NOERR) {
          warning_block("SHUT3", {"Error closing netCDF file ", "File name:  " + s.LNAME3}, &status);
          ok = false;
        }
      } else if (s.NCID3 == BINFILE3 && closebin3(fid) == 0) {
        warning_block("SHUT3", {"Error closing BINFIL3 file ", "File name:  " + s.LNAME3}, nullptr);
        ok = false;
      }
    }
    // A slot whose file could not be closed is released all the same.
    forget(fid);
    t.LISTCOUNT3[static_cast<std::size_t>(fid)] = 0;
    t.LISTFIRST3[static_cast<std::size_t>(fid)] = NOVALUE3;
  }
  st.NSLOTS3 = NOVALUE3;
  t.LISTUSED3 = 0;
  st.INITDONE3 = false;
  return ok;
}

}  // namespace vanta
