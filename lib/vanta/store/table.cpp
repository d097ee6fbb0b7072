/*
 * Keeps the single process-wide table of open-file slots and finds slots by logical name. A slot
 * is free while its logical name is QMARK3. Reset frees every slot and empties the list
 * bookkeeping. Release frees one slot but keeps its variable entries, and lookup scans the slots
 * in order.
 */
#include "vanta/store/table.hpp"

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta {

bool FileSlot::in_use() const { return !same_text(LNAME3, QMARK3); }

OpenFileTable& open_file_table() {
  // Built on first use and shared by every caller for the life of the process.
  static OpenFileTable table;
  return table;
}

// Unlike release_slot, this also drops each slot's variables and horizontal size and clears every
// list's count, first member and members.
void reset_open_file_table() {
  OpenFileTable& t = open_file_table();
  for (FileSlot& s : t.slots) {
    s.LNAME3 = std::string(QMARK3);
    s.HSIZE3 = NOVALUE3;
    s.vars.clear();
  }
  t.LISTUSED3 = 0;
  t.LISTCOUNT3.fill(0);
  t.LISTFIRST3.fill(NOVALUE3);
  for (ListMember& m : t.members) m.MEMBER3 = NOVALUE3;
}

// The variable entries stay allocated; only their names and their interpolation dates, times and
// halves are reset.
void release_slot(int fid) {
  FileSlot& s = open_file_table().slot(fid);
  s.LNAME3 = std::string(QMARK3);
  for (VariableSlot& v : s.vars) {
    v.VNAME = std::string(QMARK3);
    v.DATEA3 = v.TIMEA3 = v.DATEB3 = v.TIMEB3 = v.HALF3 = NOVALUE3;
  }
}

// Gives a 1-based slot, 0 for a name not open or a library not yet initialized (it is initialized
// here, but the call still gives 0), or -1 for an overlong name.
int name2fid(std::string_view fname) {
  LibraryState& st = library_state();
  if (!st.INITDONE3) {
    init3();
    m3msg2("VANTA not yet initialized");
    return 0;
  }
  const std::size_t length = trimmed_length(fname);
  if (length > static_cast<std::size_t>(NAMLEN3)) {
    m3msg2("Bad file name length for \"" + std::string(fname) + "\":  max length" + fmt_i(NAMLEN3, 9) +
           " actual " + fmt_i(static_cast<long long>(length), 9));
    return -1;
  }
  OpenFileTable& t = open_file_table();
  // Slots past either the used count or MAXFILES3 are never searched.
  for (int fid = 1; fid <= st.NSLOTS3 && fid <= MAXFILES3; ++fid)
    if (same_text(t.slot(fid).LNAME3, fname)) return fid;
  return 0;
}

void initblk3() {}

}  // namespace vanta
