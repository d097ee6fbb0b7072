// The storage kinds behind the open-file table.
//
// A slot's kind is fixed when its file is opened or created and read back
// from the slot's NCID3 marker (a netCDF id, or BUFFILE3, LSTFILE3,
// BINFILE3); kind_of() is the one place that knows the markers.  The entry
// routines of the store call every kind through this interface and never
// ask which kind they are talking to.  A new kind is one implementation of
// StorageKind and one row in kinds.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vanta/storage/list.hpp"

namespace vanta {

struct FileSlot;

struct OpenRequest {
  std::string path;          // the file name (prefix and volatile marker removed)
  int mode = 0;              // 0 read-only, 1 read/write
  std::string_view pgname;   // the caller's program name (16 characters)
  FileOpener open_member = nullptr;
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

// What a flag read reports on failure.
struct FlagRequest {
  int jdate = 0, jtime = 0;
  bool verbose = true;
};

class StorageKind {
 public:
  virtual ~StorageKind() = default;

  // The NCID3 value of the kind's slots before its file is open (a netCDF
  // file's slot then holds the netCDF id).
  virtual int marker() const = 0;

  // --- set-up
  // The path names a file on disk (its existence decides what open3 does);
  // false for a file list, whose path is a list of logical names.
  virtual bool names_a_file() const { return true; }
  // Set up from FDESC3 by open3 whatever the status (in-memory files).
  virtual bool created_on_open() const { return false; }
  // The recorded-header check (ckfile3) runs after the file is opened.
  virtual bool header_checked() const { return false; }

  virtual bool open(int fid, const OpenRequest& request) const = 0;
  virtual bool create(int fid, const std::string& path, std::string_view pgname) const = 0;
  // Closes a file whose open was refused after the file itself was opened.
  virtual void abandon(int fid) const { (void)fid; }

  // --- description
  // desc3(): the header items the table does not keep, into FDESC3/FATTS3.
  virtual bool describe(int fid, std::string_view fname) const = 0;
  // The execution id for the open report; false (after the kind's own
  // warning) when the file's cannot be read: the report then omits it.
  virtual bool exec_id(int fid, std::string& text) const;
  // The open report's line on the storage: "NetCDF ID: ...", "BUFFERED ...".
  virtual std::string access_line(const FileSlot& slot, const std::string& access) const = 0;
  // The vertical grid the file records (the table's values where the kind
  // keeps no header of its own).  `with_top` also reads VGTOP.
  virtual VerticalGrid vertical_grid(int fid, bool with_top) const;

  // --- reading
  // The step store is the file itself: nothing is ever read from a disk.
  virtual bool steps_in_memory() const { return false; }
  // The slot that holds JDATE:JTIME (a file list: the member); false after
  // the kind's messages when none does.
  virtual bool resolve(int& fid, int vid, int jdate, int jtime) const;
  // The record a read of JDATE:JTIME starts at, given the record the flag
  // check found (a file list reads its own records from its members).
  virtual int record_of(int fid, int checked, int jdate, int jtime) const;
  virtual bool read_flags(int fid, int vid, int record, int flag[2], const FlagRequest& request) const = 0;
  // Values of variable `vid` over the window START/COUNT (1-based, first
  // index fastest, `rank` indices, the last one the record); `size` values
  // per record.
  virtual bool read_values(int fid, int vid, const int* start, const int* count, int rank, int size,
                           void* buffer) const = 0;

  // --- writing
  // Dictionary files store whole descriptions under entry names.
  virtual bool stores_entries() const { return false; }
  virtual bool write_entry(int fid, std::string_view name) const;
  // wrvars(): the values of one variable (vid >= 1) or all, and their flags.
  virtual bool write_values(int fid, int vid, const int flag[2], int irec, const int* start, const int* count,
                            int size, const void* buffer) const = 0;
  // wrtflag(): one flag pair.
  virtual bool write_flags(int fid, int vid, const int flag[2], int irec) const;
  // One auxiliary list of a per-type writer (START/COUNT first index
  // fastest); kinds that keep no lists skip them.
  virtual bool write_list(int fid, std::size_t aux, const int* start, const int* count, int rank, const void* words,
                          const char* routine) const;

  // --- keeping and closing
  // Forces what was written onto the disk; `report` logs the kind's own
  // line on a failure (a file list syncs its members without them).
  virtual bool sync(int fid, bool report) const = 0;
  virtual CloseResult close(int fid) const = 0;
  // Closing as part of shutting everything down (members of a file list
  // are closed as files of their own).
  virtual CloseResult shutdown(int fid) const { return close(fid); }
};

// The kind of the file in slot `fid`.
const StorageKind& kind_of(int fid);

// What a path value's prefix selects: BUFFERED, VIRTUAL, BIN:, LIST: or
// nothing (a netCDF file).
enum class PathPrefix { none, buffered, virtual_file, binary, list };
PathPrefix path_prefix(std::string_view path);

// The length of the prefix that select_kind() takes off a path value
// before it names a file ("BIN:"; 0 for the others).
std::size_t file_prefix_length(PathPrefix prefix);

// The kind a path value selects (its prefix: BUFFERED, BIN:, LIST:; none
// for a netCDF file), with the prefix taken off `path`; nullptr, after a
// warning, for a kind that cannot be opened ("VIRTUAL").  The slot's NCID3
// is set to the kind's marker.  `fstatus` is the open status (a file list
// is read-only).
const StorageKind* select_kind(int fid, std::string& path, std::string_view name, int fstatus);

// The kind that creates a new file in slot `fid` from FDESC3: the slot's
// marker, or a dictionary for a DCTNRY3 description.
const StorageKind& creating_kind(int fid);

// Reads values for the step store and the file list: the layout gives the
// rank of the window; false for a type that cannot be read by window.
bool read_step_values(int fid, int vid, const int* start, const int* count, int size, void* buffer);

// The log line of a flag pair that could not be written.
std::string flag_write_failure(int fid, int vid);

// Everything the storage kept for slot `fid` (its value blocks, the
// dictionary's name cache, its file-list membership) is forgotten and the
// slot released.
void forget_slot(int fid);

}  // namespace vanta
