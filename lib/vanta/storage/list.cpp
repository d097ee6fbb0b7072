#include "vanta/storage/list.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/list.hpp"

namespace vanta {
namespace {

constexpr std::size_t PATH_WIDTH = 512;
constexpr std::size_t LIST_WIDTH = 8192;  // a whole list value, as strlist() reads it

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Grid doubles agree within a relative error of about 1.0E-5.
bool differ(double a, double b) { return (a - b) * (a - b) > 1.0E-10 * (a * a + b * b + 1.0E-5); }

int LISTUSED3 = 0;

// Closes a member file of a sequence (a failed one, or one being closed)
// and frees its slot; the lines of a close that failed go into `closed`
// (written first where the member's layer writes its own).
void close_member(int fid, Outcome& closed) {
  StorageFile& file = slot_file(fid);
  if (file.writes_own_lines()) closed.write_pending();
  closed.note(file.abandon());
  open_file_table().slot(fid).NCID3 = NOVALUE3;
  release_slot(fid);
}

// The description fields a sequence takes from its first member.
void copy_description(FileSlot& seq, const FileSlot& m) {
  seq.FTYPE = m.FTYPE;
  seq.TSTEP = m.TSTEP;
  seq.SDATE = m.SDATE;
  seq.STIME = m.STIME;
  seq.NCOLS = m.NCOLS;
  seq.NROWS = m.NROWS;
  seq.NLAYS = m.NLAYS;
  seq.NTHIK = m.NTHIK;
  seq.GDTYP = m.GDTYP;
  seq.NVARS = m.NVARS;
  seq.P_ALP = m.P_ALP;
  seq.P_BET = m.P_BET;
  seq.P_GAM = m.P_GAM;
  seq.XCENT = m.XCENT;
  seq.YCENT = m.YCENT;
  seq.XORIG = m.XORIG;
  seq.YORIG = m.YORIG;
  seq.XCELL = m.XCELL;
  seq.YCELL = m.YCELL;
  // Not compared between members, but the readers and the report need them:
  // a value of the sequence has the first member's layout.
  seq.HSIZE3 = m.HSIZE3;
  seq.VGTYP = m.VGTYP;
  seq.VGTOP = m.VGTOP;
  seq.VGLVLS = m.VGLVLS;
  seq.GDNAM = m.GDNAM;
  seq.vars.assign(m.vars.size(), VariableSlot{});
  for (std::size_t v = 0; v < m.vars.size(); ++v) {
    seq.vars[v].VNAME = m.vars[v].VNAME;
    seq.vars[v].UNITS = m.vars[v].UNITS;
    seq.vars[v].VTYPE = m.vars[v].VTYPE;
  }
}

// Compares a later member with the sequence; a failure with one warning
// per disagreeing item.  Moves the sequence's start back when the member
// starts earlier.
Outcome agrees(FileSlot& seq, const FileSlot& m) {
  const std::string tail = pad(m.LNAME3, NAMLEN3) + " in file list " + pad(seq.LNAME3, NAMLEN3);
  Outcome agreed;
  auto check = [&](bool bad, const char* item) {
    if (bad) agreed.fail(warning("OPEN3", 0, 0, std::string("Bad ") + item + " for " + tail));
  };
  check(m.TSTEP != seq.TSTEP, "TSTEP");
  if (secsdiff(seq.SDATE, seq.STIME, m.SDATE, m.STIME) < 0) {
    seq.SDATE = m.SDATE;
    seq.STIME = m.STIME;
  }
  check(m.FTYPE != seq.FTYPE, "FTYPE");
  check(m.GDTYP != seq.GDTYP, "GDTYP");
  check(m.NCOLS != seq.NCOLS, "NCOLS");
  check(m.NROWS != seq.NROWS, "NROWS");
  check(m.NLAYS != seq.NLAYS, "NLAYS");
  check(m.NTHIK != seq.NTHIK, "NTHIK");
  check(m.NVARS != seq.NVARS, "NVARS");
  check(differ(m.P_ALP, seq.P_ALP), "P_ALP");
  check(differ(m.P_BET, seq.P_BET), "P_BET");
  check(differ(m.P_GAM, seq.P_GAM), "P_GAM");
  check(differ(m.XORIG, seq.XORIG), "XORIG");
  check(differ(m.YORIG, seq.YORIG), "YORIG");
  check(differ(m.XCENT, seq.XCENT), "XCENT");
  check(differ(m.YCENT, seq.YCENT), "YCENT");
  check(differ(m.XCELL, seq.XCELL), "XCELL");
  check(differ(m.YCELL, seq.YCELL), "YCELL");
  const std::size_t nvars = std::min(seq.vars.size(), m.vars.size());
  for (std::size_t v = 0; v < nvars; ++v)
    check(!same_text(m.vars[v].VNAME, seq.vars[v].VNAME) || m.vars[v].VTYPE != seq.vars[v].VTYPE, "VNAME");
  return agreed;
}

// The slot of a member that is still open as the file the sequence opened;
// 0 once that file was closed on its own, whatever the slot holds since.
int member_slot(const ListMember& m) {
  if (m.MEMBER3 < 1 || m.MEMBER3 > MAXFILES3) return 0;
  const auto* file = static_cast<const StorageFile*>(open_file_table().slot(m.MEMBER3).file.get());
  return file && file->serial() == m.serial ? m.MEMBER3 : 0;
}

}  // namespace

bool opnlist3(int fid, std::string_view pgname, FileOpener open_member) {
  const ApiGuard api_guard;
  // A caller's opener writes its own lines.
  const auto opener = [&](std::string_view path, int member, int mode, std::string_view program, Outcome& outcome) {
    outcome.write_pending();
    if (open_member(path, member, mode, program)) return true;
    outcome.fail();
    return false;
  };
  return report(open_list(fid, pgname, opener));
}

Outcome open_list(int fid, std::string_view pgname, const ListMemberOpener& open_member) {
  OpenFileTable& t = open_file_table();
  Outcome listed;
  FileSlot& seq = t.slot(fid);
  std::vector<ListMember>& members = list_file(fid).members;
  const std::string seqname = pad(seq.LNAME3, NAMLEN3);

  std::vector<std::string> names(MAXLIST3);
  int n = 0;
  if (!strlist(seq.LNAME3, "Logical name list", MAXLIST3, n, names)) {
    std::string value(LIST_WIDTH, ' ');
    nameval(seqname, value);
    listed.add(message({seqname + ":" + std::string(trim(value))}));
    seq.LNAME3 = std::string(QMARK3);
    return listed.fail(warning("OPEN3", 0, 0, "Bad FILE_LIST."));
  }
  // The registry is shared by every sequence of the run and never shrinks:
  // a sequence that does not fit is refused before any member is opened.
  if (LISTUSED3 + n > MAXLIST3) {
    listed.add(message({"Could not open " + seqname + " Max # of file-list members already opened."}));
    listed.add(message(
        {"Members requested:" + fmt_i(n, 9) + "   registry entries left:" + fmt_i(MAXLIST3 - LISTUSED3, 9)}));
    return listed.fail(warning("OPNLIST3", 0, 0, "File-list member registry full."));
  }

  members.clear();
  seq.SDATE = 99999999;
  seq.STIME = 0;

  bool error = false;
  std::vector<int> opened_slots;
  for (int i = 1; i <= n; ++i) {
    const std::string name = pad(names[at(i - 1)], NAMLEN3);
    const int j = lowest_free_slot();
    std::string path(PATH_WIDTH, ' ');
    nameval(name, path);
    if (j == 0) {
      listed.add(message({"Could not open " + name + " Max # of files already opened."}));
      error = true;
      continue;
    }
    // The member's slot is taken whole, so that nothing of an earlier file
    // is left in it; it stays free (its name the missing name) until the
    // member's file is found.
    FileSlot& m = t.slot(j);
    m = FileSlot{};
    m.VOLATILE3 = cut_volatile_marker(path);
    const StorageFile* kind = select_kind(j, path, name, FSREAD3, listed);
    const std::string file = file_name(path);
    if (kind && (!kind->names_a_file() || kind->created_on_open())) {
      // A member is a file on disk: netCDF or native binary.
      listed.add(message({name + ":" + file}));
      listed.add(warning("OPNLIST3", 0, 0, "A file-list member must be a netCDF or native binary file."));
      kind = nullptr;
    } else if (kind && !path_exists(file)) {
      listed.add(message({name + ":" + file}));
      listed.add(warning("OPNLIST3", 0, 0, "File not available."));
      kind = nullptr;
    }
    if (!kind) {
      m = FileSlot{};
      error = true;
      continue;
    }
    m.LNAME3 = name;
    index_slot_name(j);
    m.RDONLY3 = true;
    if (!open_member(file, j, 0, pgname, listed)) {
      release_slot(j);
      error = true;
      continue;
    }
    opened_slots.push_back(j);
    members.push_back(ListMember{j, 0, 0, slot_file(j).serial()});
    if (i == 1) {
      copy_description(seq, m);
    } else if (!error) {
      const Outcome agreed = agrees(seq, m);
      listed.note(agreed);
      error = !agreed.ok();
    }
  }

  if (error) {
    // Nothing of a failed sequence stays open: its members are closed again.
    for (int j : opened_slots) close_member(j, listed);
    members.clear();
    seq.NCID3 = NOVALUE3;
    seq.LNAME3 = std::string(QMARK3);
    return listed.fail();
  }

  LibraryState& st = library_state();
  for (ListMember& entry : members) {
    const FileSlot& m = t.slot(entry.MEMBER3);
    entry.MEMBERBEG3 = jstep3(m.SDATE, m.STIME, seq.SDATE, seq.STIME, seq.TSTEP);
    entry.MEMBEREND3 = entry.MEMBERBEG3 + m.MXREC;
    st.NSLOTS3 = std::max(st.NSLOTS3, entry.MEMBER3);
  }
  // The sequence's records run to the end of its latest member.
  seq.MXREC = 0;
  for (const ListMember& entry : members) seq.MXREC = std::max(seq.MXREC, entry.MEMBEREND3 - 1);
  LISTUSED3 += n;
  return listed;
}

bool list_member(int& fid, int jdate, int jtime) {
  const FileSlot& s = open_file_table().slot(fid);
  const int record = jstep3(jdate, jtime, s.SDATE, s.STIME, step_size(s.TSTEP));
  if (record < 1) return false;
  const ListMember* entry = list_file(fid).holder(record);
  if (!entry) return false;
  fid = entry->MEMBER3;
  return true;
}

int list_record(int fid, int jdate, int jtime) {
  const FileSlot& s = open_file_table().slot(fid);
  return jstep3(jdate, jtime, s.SDATE, s.STIME, step_size(s.TSTEP));
}

Outcome rdlist3(int fid, int vid, const int* start, const int* count, int ndims, int size, void* buffer) {
  OpenFileTable& t = open_file_table();
  const int k = ndims - 1;  // the time dimension comes last
  const int words = t.slot(fid).var(vid).VTYPE == M3DBLE ? 2 : 1;
  const std::size_t step_bytes = static_cast<std::size_t>(size) * static_cast<std::size_t>(words) * 4;
  auto* position = static_cast<char*>(buffer);
  int record = start[k];
  const int end = start[k] + count[k];
  while (record < end) {
    const ListMember* entry = list_file(fid).holder(record);
    if (!entry)
      return message({"Error reading variable " + pad(t.slot(fid).var(vid).VNAME, NAMLEN3) + "from file-set " +
                      pad(t.slot(fid).LNAME3, NAMLEN3) + ": no member holds record" + fmt_i(record, 9)});
    const ListMember& m = *entry;
    // Consecutive records of one member are read as one hyperslab.
    const int run = std::min(end, m.MEMBEREND3) - record;
    int member_start[4], member_count[4];
    std::copy(start, start + ndims, member_start);
    std::copy(count, count + ndims, member_count);
    member_start[k] = record - m.MEMBERBEG3 + 1;
    member_count[k] = run;
    if (t.slot(m.MEMBER3).TSTEP < 0) {
      // A member keeping two records in turn holds step n in record ((n-1) mod 2) + 1.
      member_start[k] = (member_start[k] - 1) % 2 + 1;
      member_count[k] = 1;
    }
    Outcome read = slot_file(m.MEMBER3).read_values(vid, member_start, member_count, ndims, size, position);
    if (!read.ok()) return read;
    position += step_bytes * static_cast<std::size_t>(member_count[k]);
    record += member_count[k];
  }
  return {};
}

void close_list_members(int fid) {
  ListFile& list = list_file(fid);
  Outcome closed;
  for (const ListMember& m : list.members)
    if (const int member = member_slot(m)) {
      close_member(member, closed);
      closed.write_pending();
    }
  list.members.clear();
}

const ListMember* ListFile::holder(int record) const {
  for (const ListMember& m : members)
    if (m.MEMBERBEG3 >= 1 && record >= m.MEMBERBEG3 && record < m.MEMBEREND3 && member_slot(m)) return &m;
  return nullptr;
}

ListFile& list_file(int fid) {
  FileSlot& slot = open_file_table().slot(fid);
  if (auto* list = dynamic_cast<ListFile*>(slot.file.get())) return *list;
  slot.file = make_file(fid, LSTFILE3);
  return static_cast<ListFile&>(*slot.file);
}

int& list_entries_used() { return LISTUSED3; }

void end_list_run() { LISTUSED3 = 0; }

std::unique_ptr<StorageFile> make_list_file(int fid) { return std::make_unique<ListFile>(fid); }

namespace {

// A run's registry starts empty.
const lifecycle::Registration registration{{lifecycle::Layer::Storage, end_list_run, end_list_run}};

}  // namespace

Outcome ListFile::opens(int fstatus, std::string_view name, const std::string& path) const {
  if (fstatus == FSREAD3) return {};
  return Outcome::failure({message({std::string(name) + ":" + std::string(trim(path))}),
                           warning("OPEN3", 0, 0, "LIST-File not readonly.")});
}

Outcome ListFile::open(const OpenRequest& request) { return open_list(fid(), request.pgname, request.open_member); }

std::string ListFile::access_line(const std::string& access) const { return "LIST-FILE SEQUENCE opened as " + access; }

WindowReach ListFile::window_reach() const {
  WindowReach reach = WindowReach::any_window;
  for (const ListMember& m : members)
    if (const int member = member_slot(m)) reach = std::min(reach, slot_file(member).window_reach());
  return reach;
}

Outcome ListFile::resolve(int vid, int jdate, int jtime, int& holder) {
  holder = fid();
  if (list_member(holder, jdate, jtime)) return {};
  holder = 0;
  const FileSlot& s = slot();
  return Outcome::failure(
      {message({"Requested date & time:" + fmt_i(jdate, 9) + ":" + fmt_i(jtime, 6, 6)}),
       warning("RDTFLAG", jdate, jtime,
               "Variable " + pad(s.var(vid).VNAME, NAMLEN3) + " not available in file-set " + pad(s.LNAME3, NAMLEN3))});
}

int ListFile::record_of(int, int jdate, int jtime) const { return list_record(fid(), jdate, jtime); }

Outcome ListFile::read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) {
  return rdlist3(fid(), vid, start, count, rank, size, buffer);
}

Outcome ListFile::sync() {
  bool ok = true;
  for (const ListMember& m : members)
    if (const int member = member_slot(m)) ok = slot_file(member).sync().ok() && ok;
  if (ok) return {};
  return message({"Error flushing list file " + quoted(trim(slot().LNAME3))});
}

// The members were opened for the sequence alone.
CloseResult ListFile::close() {
  close_list_members(fid());
  return {};
}

}  // namespace vanta
