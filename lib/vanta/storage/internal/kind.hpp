// The storage kinds behind the open-file table.
//
// Each open slot owns one StorageFile: the object its kind made for that
// file when it was opened or created, holding everything that belongs to
// the file (its stream or ids, its held steps, a dictionary's names, a
// sequence's members) and destroyed with the slot's release.  The entry
// routines of the store call the slot's object through this interface and
// never ask which kind it is.  The table of kinds in kinds.cpp (marker,
// path prefix, factory) is the one place where a kind is named: a new kind
// is one file with its StorageFile and one row there.
//
// Opening, creating, describing, writing, syncing and reading return an
// Outcome (foundation/internal/failure.hpp): a kind writes nothing to the
// log there, and the store's public routine writes what it returns.  A
// kind whose own layer writes its lines (writes_own_lines()) is called
// after what the caller has noted is written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/filelock.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/storage/internal/steps.hpp"
#include "vanta/storage/list.hpp"

namespace vanta {

// Opens an existing file of any kind into a reserved slot, its header
// checked, adds what that came to to `outcome` (its blocks so far written
// first where the open writes lines of its own) and tells whether the file
// was opened: how a file list opens its members (the store's opnfil3
// behind it).
using MemberOpener = bool (*)(std::string_view path, int fid, int mode, std::string_view pgname, Outcome& outcome);

struct OpenRequest {
  std::string path;          // the file name (prefix and volatile marker removed)
  int mode = 0;              // 0 read-only, 1 read/write
  std::string_view pgname;   // the caller's program name (16 characters)
  MemberOpener open_member = nullptr;
};

// A close or shutdown that failed: what the store's messages show.
struct CloseResult {
  bool ok = true;
  const char* what = "";   // "netCDF", "BINFIL3"
  bool has_status = false;
  int status = 0;          // the storage's own error number
};

// The vertical grid as the file itself records it, item by item; a status
// is 0 when the item was read, otherwise the storage's error number.
struct VerticalGrid {
  bool recorded = false;  // read from the file's own header (else the table's)
  int vgtyp = 0;
  int vgtyp_status = 0;
  float vgtop = 0;
  int vgtop_status = 0;
  std::vector<float> levels;  // as many as the file holds
  int levels_status = 0;
};

// How finely a kind reads part of a step: only whole steps, whole layers
// (every column and row of some layers), or any window.
enum class WindowReach { whole_steps, whole_layers, any_window };

// What a flag read reports on failure.
struct FlagRequest {
  int jdate = 0, jtime = 0;
  bool verbose = true;
};

// The object of one open file.  It knows its slot; the routines of
// each kind, which address files by slot number, reach it through the slot.
class StorageFile : public OpenFile {
 public:
  explicit StorageFile(int fid);
  // The steps the process keeps of the file go with it.
  ~StorageFile() override;

  // The slot the file occupies, and its number.
  int fid() const { return fid_; }
  FileSlot& slot() const { return open_file_table().slot(fid_); }
  // Distinct for every object the process ever made: a slot number alone
  // cannot tell one file from the next one opened in the same slot.
  std::uint64_t serial() const { return serial_; }
  // The steps held in memory for the file.
  StepStore& steps() { return steps_; }
  // Whether the object is of the kind that NCID3 value `ncid` stands for.
  bool of_kind(int ncid) const { return ncid == marker_ || (marker_ == 0 && ncid >= 0); }

  // --- set-up
  // Whether a file can be opened this way with open status `fstatus`: a
  // failure with the kind's warning when not (`name`, `path`: the logical
  // name and its value).
  virtual Outcome opens(int fstatus, std::string_view name, const std::string& path) const;
  // The path names a file on disk (its existence decides what open3 does);
  // false for a file list, whose path is a list of logical names.
  virtual bool names_a_file() const { return true; }
  // Whether the file `file` exists, and removing it before it is created
  // anew: a failure with its lines, `error` the system's error number
  // (EWOULDBLOCK, with a warning, for a file another process is writing).
  // The kinds whose processes open a file together ask once for all of
  // them.
  virtual bool exists(const std::string& file) const;
  virtual Outcome remove(const std::string& file, int& error);
  // Set up from FDESC3 by open3 whatever the status (in-memory files).
  virtual bool created_on_open() const { return false; }
  // The recorded-header check (ckfile3) runs after the file is opened.
  virtual bool header_checked() const { return false; }

  // Opens the file into the slot; a failure with its lines.
  virtual Outcome open(const OpenRequest& request) = 0;
  // Creates the file from FDESC3.
  virtual Outcome create(const std::string& path, std::string_view pgname) = 0;
  // Closes a file whose open was refused after the file itself was opened;
  // the lines of a close that failed.
  virtual Outcome abandon() { return {}; }
  // The kind's own layer writes its lines to the log where they arise (the
  // native-binary routines): its callers write what they have noted before
  // they open, create or abandon a file of the kind.
  virtual bool writes_own_lines() const { return false; }

  // --- description
  // desc3(): the header items the table does not keep, into FDESC3/FATTS3.
  virtual Outcome describe(std::string_view fname) = 0;
  // The execution id for the open report; when the file's cannot be read,
  // the warning that says so (the report then omits the id).
  virtual Outcome exec_id(std::string& text);
  // The open report's line on the storage: "NetCDF ID: ...", "BUFFERED ...".
  virtual std::string access_line(const std::string& access) const = 0;
  // The vertical grid the file records (the table's values where the kind
  // keeps no header of its own).  `with_top` also reads VGTOP.
  virtual VerticalGrid vertical_grid(bool with_top);

  // --- reading
  // The step store is the file itself: nothing is ever read from a disk.
  virtual bool steps_in_memory() const { return false; }
  // How finely read_values() can read part of a step.
  virtual WindowReach window_reach() const { return WindowReach::whole_steps; }
  // Every process of the file takes part in each read (collective reads):
  // reads with interpolation keep the two bracketing steps in the file's
  // own step store, so that all processes read at the same requests,
  // whatever else each one has read (a process-wide cache would not).
  virtual bool reads_together() const { return false; }
  // The slot that holds JDATE:JTIME into `holder` (a file list: the
  // member's); a failure with the kind's messages when none does.
  virtual Outcome resolve(int vid, int jdate, int jtime, int& holder);
  // The record a read of JDATE:JTIME starts at, given the record the flag
  // check found (a file list reads its own records from its members).
  virtual int record_of(int checked, int jdate, int jtime) const;
  // The flag pair of variable `vid` in record `record`; a failure with its
  // lines (the warnings only when the request is verbose).
  virtual Outcome read_flags(int vid, int record, int flag[2], const FlagRequest& request) = 0;
  // Values of variable `vid` over the window START/COUNT (1-based, first
  // index fastest, `rank` indices, the last one the record); `size` values
  // per record.  A failure with its lines.
  virtual Outcome read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) = 0;

  // --- writing
  // Dictionary files store whole descriptions under entry names.
  virtual bool stores_entries() const { return false; }
  virtual Outcome write_entry(std::string_view name);
  // wrvars(): the values of one variable (vid >= 1) or all, and their flags.
  virtual Outcome write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int size,
                               const void* buffer) = 0;
  // Whether `ok` holds on every process that shares the file (on this
  // process alone for a file no other process shares): a check that one
  // process fails then stops all of them before a collective call.
  virtual bool agreed(bool ok) { return ok; }
  // One variable's values over a window of record `irec` (START/COUNT
  // 1-based, first index fastest, `rank` indices, the last one the
  // record), then its flag pair; a failure with its line for a kind that
  // cannot write a part of a record.
  virtual Outcome write_window(int vid, const int flag[2], int irec, const int* start, const int* count, int rank,
                               const void* buffer);
  // wrtflag(): one flag pair.
  virtual Outcome write_flags(int vid, const int flag[2], int irec);
  // One auxiliary list of a per-type writer (START/COUNT first index
  // fastest); kinds that keep no lists skip them.
  virtual Outcome write_list(std::size_t aux, const int* start, const int* count, int rank, const void* words,
                             const char* routine);

  // --- the write lock
  // Takes the exclusive lock on the file at `path`, which this object then
  // holds until it is destroyed with its slot (the file's close or the
  // store's shutdown).  A failure with a warning when another process
  // holds it; a file that cannot be locked at all (a file system without
  // locks) is written without, a success with a log line that says so.
  // A kind that locks its files itself succeeds with nothing to say.
  virtual Outcome lock_for_writing(const std::string& path);
  // Lets go of the lock before the object goes.
  void unlock() { write_lock_.release(); }

  // --- keeping and closing
  // Forces what was written onto the disk.
  virtual Outcome sync() = 0;
  virtual CloseResult close() = 0;
  // Closing as part of shutting everything down (members of a file list
  // are closed as files of their own).
  virtual CloseResult shutdown() { return close(); }

 private:
  friend std::unique_ptr<StorageFile> make_file(int fid, int marker);
  friend StorageFile* select_kind(int fid, std::string& path, std::string_view name, int fstatus, Outcome& outcome);

  int fid_;
  int marker_ = 0;  // the marker of the kind that made it
  std::uint64_t serial_;
  StepStore steps_;
  FileLock write_lock_;
};

// Takes the exclusive lock on the file at `path`, opened for writing
// under the logical name `lname`.  A failure with a warning naming the
// file and the process that holds it; a success without a lock and with a
// log line when the file cannot be locked at all, and without a word for
// what is no regular file (a device, a pipe).
Outcome lock_for_writing(const std::string& path, std::string_view lname, FileLock& lock);

// What the path value of a kind names.
enum class PathNames {
  file,           // one file on disk
  logical_names,  // a list of logical names, each naming a file of its own
  nothing,        // no file at all (in memory, virtual)
};

// One row of the table of kinds.
struct StorageKind {
  // The NCID3 value of the kind's slots until the file is open (a netCDF
  // file's slot then holds the netCDF id; marker 0 stands for every id).
  int marker;
  // The start of a path value that selects the kind (compared in upper
  // case); empty for the kind of a path without one.
  std::string_view prefix;
  bool cut_prefix;  // the prefix is not part of the file name
  PathNames names;
  // Makes the kind's object, not yet opened, for the file of slot `fid`.
  std::unique_ptr<StorageFile> (*make)(int fid);
  // A kind without a prefix that stands in for the netCDF kind while this
  // returns true (files shared by the processes of a parallel run); none
  // for the other kinds.
  bool (*in_effect)() = nullptr;
  // Drops what the kind keeps for a run as a whole (at shutdown); or none.
  void (*run_ended)() = nullptr;
};

// The object of the kind that marker `marker` stands for (no file at all
// for an unknown negative marker), made for slot `fid`.
std::unique_ptr<StorageFile> make_file(int fid, int marker);

// The object of the file in slot `fid`.  The slot's NCID3 marks its kind:
// a slot that holds no object of that kind (one whose marker was set by
// hand, or a free slot whose steps are used) is given a new one.
inline StorageFile& slot_file(int fid) {
  FileSlot& slot = open_file_table().slot(fid);
  auto* file = static_cast<StorageFile*>(slot.file.get());
  if (file && file->of_kind(slot.NCID3)) return *file;
  slot.file = make_file(fid, slot.NCID3);
  return static_cast<StorageFile&>(*slot.file);
}

// What a path value names, by the kind its prefix selects, and how much of
// its start is the prefix that select_kind() takes off before the value
// names a file.
struct PathKind {
  PathNames names;
  std::size_t cut;
};
PathKind path_kind(std::string_view path);

// The kind a path value selects (its prefix: BUFFERED, BIN:, LIST:; none
// for a netCDF file), with the prefix taken off `path` where it is no part
// of the file name: its object, made and owned by the slot, whose NCID3 is
// set to the kind's marker.  nullptr for a kind that cannot open the file
// with status `fstatus`, its warning added to `outcome` (failed).
StorageFile* select_kind(int fid, std::string& path, std::string_view name, int fstatus, Outcome& outcome);

// Gives slot `fid` the kind that marker `marker` stands for, for a kind's
// routine called on a slot that open3 did not prepare: its NCID3 is set,
// and it holds an object of that kind (the one it has, if of that kind).
StorageFile& take_kind(int fid, int marker);

// What every kind keeps for the run as a whole is dropped (shutdown).
void end_storage_run();

// Reads values for the step store and the file list: the layout gives the
// rank of the window; a failure without a word for a type that cannot be
// read by window.
Outcome read_step_values(int fid, int vid, const int* start, const int* count, int size, void* buffer);

// The line of a step that could not be read for interpolation, after the
// kind's own messages.
Block step_read_failure();

// The log line of a flag pair that could not be written.
std::string flag_write_failure(int fid, int vid);

}  // namespace vanta
