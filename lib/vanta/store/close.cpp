#include "vanta/store/close.hpp"

#include <string>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {
namespace {

// The warning block of close3() and shut3(): the texts, then the storage's
// error number when there is one.
void warning_block(const char* routine, std::initializer_list<std::string> texts, const CloseResult& result) {
  log_line("");
  log_line("");
  log_line(std::string("     >>> WARNING in subroutine ") + routine + " <<<");
  for (const std::string& text : texts) log_line("     " + std::string(trim(text)));
  if (!result.has_status) return;
  log_line("     netCDF error number" + right(result.status, 5));
  log_line("");
  log_line("");
}

// m3exit() shuts the store down before it ends the process.
const lifecycle::Registration registration{{lifecycle::Layer::Store, nullptr, nullptr, shut3}};

}  // namespace

bool close3(std::string_view fname) {
  const int fid = name2fid(fname);
  if (fid <= 0) {
    m3msg2("File " + quoted(fname) + " not currently open");
    return false;
  }
  const CloseResult result = kind_of(fid).close(fid);
  if (!result.ok) {
    const std::string line = std::string("Error closing ") + result.what + " file " + quoted(fname);
    m3msg2(line);
    if (result.has_status) {
      log_line("");
      log_line("");
      log_line("     >>> WARNING in subroutine CLOSE3 <<<");
      log_line("     netCDF error number" + right(result.status, 5));
      log_line("     " + line);
      log_line("");
      log_line("");
    }
    return false;
  }
  forget_slot(fid);
  m3msg2("Closing file " + std::string(fname));
  return true;
}

bool syncfid(int fid) { return kind_of(fid).sync(fid, true); }

bool shut3() {
  LibraryState& st = library_state();
  if (!st.INITDONE3) return true;
  OpenFileTable& t = open_file_table();
  bool ok = true;
  for (int fid = 1; fid <= st.NSLOTS3 && fid <= MAXFILES3; ++fid) {
    const FileSlot& s = t.slot(fid);
    if (s.in_use()) {
      const CloseResult result = kind_of(fid).shutdown(fid);
      if (!result.ok) {
        warning_block("SHUT3",
                      {std::string("Error closing ") + result.what + " file ", "File name:  " + s.LNAME3}, result);
        ok = false;
      }
    }
    // A slot whose file could not be closed is released all the same.
    forget_slot(fid);
    t.LISTCOUNT3[static_cast<std::size_t>(fid)] = 0;
    t.LISTFIRST3[static_cast<std::size_t>(fid)] = NOVALUE3;
  }
  st.NSLOTS3 = NOVALUE3;
  t.LISTUSED3 = 0;
  st.INITDONE3 = false;
  return ok;
}

}  // namespace vanta
