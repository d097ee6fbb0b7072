/*
 * Closes one file by name, forces one slot's file to disk, and shuts every open slot down at the
 * end of a run. Every entry point takes the API guard first. close3 finds the slot with name2fid
 * and frees it only when the storage file closed cleanly. shut3 closes and frees each slot in use,
 * then resets the slot count, ends the storage run and clears INITDONE3. Failures become warning
 * blocks, which carry the netCDF status when the storage gave one. shut3 is registered with the
 * lifecycle at the Store layer.
 */
#include "vanta/store/close.hpp"

#include <string>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {
namespace {

// m3exit() shuts the store down before it ends the process.
const lifecycle::Registration registration{{lifecycle::Layer::Store, nullptr, nullptr, shut3}};

}  // namespace

bool close3(std::string_view fname) {
  const ApiGuard api_guard;
  const int fid = name2fid(fname);
  // A name with no open slot yields no positive fid, so nothing is closed and false is returned.
  if (fid <= 0) {
    m3msg2("File " + quoted(fname) + " not currently open");
    return false;
  }
  const CloseResult result = slot_file(fid).close();
  // On a failed close the slot is not released, so the name still resolves to it afterwards.
  if (!result.ok) {
    const std::string line = std::string("Error closing ") + result.what + " file " + quoted(fname);
    m3msg2(line);
    if (result.has_status) {
      write_block(routine_warning("CLOSE3", {"netCDF error number" + right(result.status, 5), line}));
    }
    return false;
  }
  release_slot(fid);
  m3msg2("Closing file " + std::string(fname));
  return true;
}

bool syncfid(int fid) {
  const ApiGuard api_guard;
  // The sync outcome is passed to report, which turns it into the boolean returned.
  return report(slot_file(fid).sync());
}

bool shut3() {
  const ApiGuard api_guard;
  LibraryState& st = library_state();
  // A library never initialised has nothing to close, and this counts as success; because
  // INITDONE3 is cleared at the end, a second shut3 also lands here.
  if (!st.INITDONE3) return true;
  OpenFileTable& t = open_file_table();
  bool ok = true;
  // The loop is bounded by both NSLOTS3 and MAXFILES3, so a slot count larger than the table never
  // indexes past it.
  for (int fid = 1; fid <= st.NSLOTS3 && fid <= MAXFILES3; ++fid) {
    const FileSlot& s = t.slot(fid);
    if (s.in_use()) {
      const CloseResult result = slot_file(fid).shutdown();
      if (!result.ok) {
        // Without a status of the storage the block stays open, as it always has.
        std::vector<std::string> texts =
            trimmed({std::string("Error closing ") + result.what + " file ", "File name:  " + s.LNAME3});
        if (result.has_status) texts.push_back("netCDF error number" + right(result.status, 5));
        write_block(routine_warning("SHUT3", std::move(texts), result.has_status));
        // One failure marks the result false, but the loop goes on, so every slot is still tried
        // and released.
        ok = false;
      }
    }
    // A slot whose file could not be closed is released all the same.
    release_slot(fid);
  }
  st.NSLOTS3 = NOVALUE3;
  end_storage_run();
  // INITDONE3 is cleared last, after the slots are freed and the storage run is ended.
  st.INITDONE3 = false;
  return ok;
}

}  // namespace vanta
