/*
 * Keeps the open-file table: slots numbered from 1, each free while its logical name is QMARK3,
 * and each holding its variables. A file is looked up by name, and a variable by name inside a
 * slot. Each lookup tries the most recent answer, then a name index, then a scan, and checks that
 * a remembered number still holds the name before using it. Claiming or releasing a slot drops
 * what is remembered for its name and its variables, so the next lookup scans again. The whole
 * table is reset at process start and whenever a run starts.
 */
#include "vanta/core/internal/table.hpp"

#include <algorithm>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta {

bool FileSlot::in_use() const { return !same_text(LNAME3, QMARK3); }

namespace {
// At namespace scope, so that reaching it needs no guard: every request
// goes through it (nothing reads it during static initialisation).
OpenFileTable table;
}  // namespace

OpenFileTable& open_file_table() { return table; }

void reset_open_file_table() {
  OpenFileTable& t = open_file_table();
  for (FileSlot& s : t.slots) {
    s.LNAME3 = std::string(QMARK3);
    s.HSIZE3 = NOVALUE3;
    s.vars.clear();
    s.file.reset();
    s.variable_index.clear();
    s.recent_variable = RecentName{};
  }
  t.fid_index.clear();
  t.recent_fid = RecentName{};
}

// Resets slot fid to a fresh state and gives it lname, cut to NAMLEN3 characters and padded to
// that width. Any index entry for the name is dropped, so the next lookup scans for it.
FileSlot& claim_slot(int fid, std::string_view lname) {
  FileSlot& s = open_file_table().slot(fid);
  s = FileSlot{};
  s.LNAME3 = pad(lname.substr(0, std::min<std::size_t>(lname.size(), NAMLEN3)), NAMLEN3);
  index_slot_name(fid);
  return s;
}

void release_slot(int fid) {
  OpenFileTable& t = open_file_table();
  FileSlot& s = t.slot(fid);
  const auto entry = t.fid_index.find(trim(s.LNAME3));
  // The index entry is erased only if it points to this slot, since another slot may be the one
  // remembered for the same name.
  if (entry != t.fid_index.end() && entry->second == fid) t.fid_index.erase(entry);
  if (t.recent_fid.number == fid) t.recent_fid = RecentName{};
  forget_variable_names(fid);
  s.LNAME3 = std::string(QMARK3);
  for (VariableSlot& v : s.vars) {
    v.VNAME = std::string(QMARK3);
    v.DATEA3 = v.TIMEA3 = v.DATEB3 = v.TIMEB3 = v.HALF3 = NOVALUE3;
  }
  s.file.reset();
}

// Returns the slot holding a logical name. It returns 0 when no slot holds it, or when the library
// is not yet initialised (after starting init3). It returns -1 when the trimmed name is longer
// than NAMLEN3. Only slots up to NSLOTS3, capped at MAXFILES3, are searched.
int name2fid(std::string_view fname) {
  const ApiGuard api_guard;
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
  const std::string_view name = fname.substr(0, length);
  const int last = std::min(st.NSLOTS3, MAXFILES3);
  const auto holds = [&](int fid) { return fid >= 1 && fid <= last && trim(t.slot(fid).LNAME3) == name; };
  // The cached numbers are only hints: holds confirms that the slot still carries the name.
  if (name == t.recent_fid.name && holds(t.recent_fid.number)) return t.recent_fid.number;
  int found = 0;
  const auto entry = t.fid_index.find(name);
  if (entry != t.fid_index.end() && holds(entry->second)) {
    found = entry->second;
  } else {
    for (int fid = 1; fid <= last && found == 0; ++fid)
      if (trim(t.slot(fid).LNAME3) == name) found = fid;
    // A free slot's mark is not a name to remember.
    if (found == 0 || name == QMARK3) return found;
    t.fid_index.insert_or_assign(std::string(name), found);
  }
  t.recent_fid.name.assign(name);
  t.recent_fid.number = found;
  return found;
}

void index_slot_name(int fid) {
  OpenFileTable& t = open_file_table();
  const std::string_view name = trim(t.slot(fid).LNAME3);
  // Another slot may hold the same name (a file-list member can be opened
  // under a name that is also open on its own): what is remembered for the
  // name is dropped, and the next lookup scans for the first slot.
  const auto entry = t.fid_index.find(name);
  if (entry != t.fid_index.end()) t.fid_index.erase(entry);
  if (t.recent_fid.name == name) t.recent_fid = RecentName{};
  forget_variable_names(fid);
}

void forget_variable_names(int fid) {
  FileSlot& s = open_file_table().slot(fid);
  s.variable_index.clear();
  s.recent_variable = RecentName{};
}

int find_vid(int fid, std::string_view vname) {
  FileSlot& s = open_file_table().slot(fid);
  NameIndex& names = s.variable_index;
  const std::string_view name = trim(vname);
  // Variable numbers run from 1 to NVARS, bounded by the variable slots actually present.
  const int last = std::min(s.NVARS, static_cast<int>(s.vars.size()));
  const auto holds = [&](int vid) { return vid >= 1 && vid <= last && trim(s.var(vid).VNAME) == name; };
  RecentName& recent = s.recent_variable;
  if (name == recent.name && holds(recent.number)) return recent.number;
  int found = 0;
  const auto entry = names.find(name);
  if (entry != names.end() && holds(entry->second)) {
    found = entry->second;
  } else {
    for (int vid = 1; vid <= last && found == 0; ++vid)
      if (trim(s.var(vid).VNAME) == name) found = vid;
    if (found == 0) return 0;
    names.insert_or_assign(std::string(name), found);
  }
  recent.name.assign(name);
  recent.number = found;
  return found;
}

// Searches all MAXFILES3 slots, not only NSLOTS3, for the first free one; returns 0 when every
// slot is in use.
int lowest_free_slot() {
  OpenFileTable& table = open_file_table();
  for (int fid = 1; fid <= MAXFILES3; ++fid)
    if (!table.slot(fid).in_use()) return fid;
  return 0;
}

void initblk3() {
  const ApiGuard api_guard;
}

namespace {
// The table is emptied at process start and whenever a run starts.
const lifecycle::Registration registration{
    {lifecycle::Layer::Core, reset_open_file_table, reset_open_file_table}};
}  // namespace

}  // namespace vanta
