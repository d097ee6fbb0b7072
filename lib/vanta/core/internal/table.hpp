// The open-file table: one slot per open file (1..MAXFILES3), holding a copy
// of the file's description, the netCDF ids, the per-variable read state and
// the storage's object for the file.  The slot number is the file id of all
// internal routines.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vanta/core/parms.hpp"
#include "vanta/core/table.hpp"

namespace vanta {

// What the storage keeps for the file open in one slot: the object that the
// file's kind made when the file was opened or created (its stream, its
// held steps, whatever else belongs to that file alone).  The slot owns it;
// releasing the slot destroys it.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  virtual ~OpenFile() = default;
};

// Per-variable columns of a slot.
struct VariableSlot {
  std::string VNAME = std::string(QMARK3);
  std::string UNITS = std::string(NAMLEN3, ' ');
  int VTYPE = 0;
  int VARID3 = 0;
  // the two time steps held for interpolation (-9999: nothing held)
  int DATEA3 = NOVALUE3, TIMEA3 = NOVALUE3;
  int DATEB3 = NOVALUE3, TIMEB3 = NOVALUE3;
  int HALF3 = NOVALUE3;
};

// Names (trailing blanks removed) to slot or variable numbers.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

// The last name found, looked at before the index: programs ask for the
// same file and variable many times in a row.
struct RecentName {
  std::string name;
  int number = 0;
};

struct FileSlot {
  std::string LNAME3 = std::string(QMARK3);  // QMARK3 marks a free slot
  int NCID3 = 0;  // netCDF id, or BUFFILE3 / VIRFILE3 / LSTFILE3 / BINFILE3
  int FTYPE = 0, SDATE = 0, STIME = 0, TSTEP = 0, MXREC = 0;
  int NVARS = 0, NLAYS = 0, NROWS = 0, NCOLS = 0, NTHIK = 0;
  int GDTYP = 0, VGTYP = 0;
  float VGTOP = 0;
  std::array<float, MAXLAYS3 + 1> VGLVLS{};
  double P_ALP = 0, P_BET = 0, P_GAM = 0, XCENT = 0, YCENT = 0;
  double XORIG = 0, YORIG = 0, XCELL = 0, YCELL = 0;
  std::string GDNAM = std::string(NAMLEN3, ' ');
  int HSIZE3 = NOVALUE3;  // values of one layer of one variable
  int TFLAGID3 = 0;
  std::array<int, 10> AUXID3{};  // auxiliary variable ids by role, AUXID3[0] is role 1
  bool RDONLY3 = false;
  bool VOLATILE3 = false;
  std::vector<VariableSlot> vars;  // vars[v - 1] is variable v; NVARS entries
  std::unique_ptr<OpenFile> file;  // the storage's object for the file, if any
  // Where find_vid() looks first: variable name -> variable (hints, as the
  // table's index of logical names below).
  NameIndex variable_index;
  RecentName recent_variable;

  bool in_use() const;
  VariableSlot& var(int vid) { return vars[static_cast<std::size_t>(vid - 1)]; }
  const VariableSlot& var(int vid) const { return vars[static_cast<std::size_t>(vid - 1)]; }
};

struct OpenFileTable {
  std::array<FileSlot, MAXFILES3 + 1> slots;  // slots[0] is unused
  // Where name2fid() looks first: logical name -> slot.  Entries (these
  // and each slot's variable index) are hints: each one found is checked
  // against the slot's own names, and a name not found (or whose entry no
  // longer holds) is looked for by the scan, so the answers are always the
  // scan's.  Kept current by open3(), release_slot() and the resets, which
  // is what keeps repeated lookups from scanning.
  NameIndex fid_index;
  RecentName recent_fid;

  FileSlot& slot(int fid) { return slots[static_cast<std::size_t>(fid)]; }
};

OpenFileTable& open_file_table();

// Every slot free and without a storage object: the state at process start
// and when a run starts (init3).
void reset_open_file_table();

// Takes the free slot `fid` for a file opened or created under `lname`: the
// slot is wholly reset (nothing of an earlier file survives in it), then
// named.
FileSlot& claim_slot(int fid, std::string_view lname);

// Releases one slot: name and variable names to QMARK3, no held steps, and
// the storage's object for its file destroyed.
void release_slot(int fid);

// Notes the logical name just given to slot `fid` (whatever was
// remembered for that name is dropped), and forgets the variable names of
// the slot's previous file.
void index_slot_name(int fid);

// Forgets the variable names recorded for slot `fid` (its variables have
// just been (re)read).
void forget_variable_names(int fid);

// The first variable (1..NVARS) of the file in slot `fid` with that name,
// trailing blanks ignored; 0 when there is none.
int find_vid(int fid, std::string_view vname);

// The lowest free slot, or 0 when every slot is taken.
int lowest_free_slot();

}  // namespace vanta
