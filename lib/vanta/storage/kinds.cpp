// The table of storage kinds: which kind a path value selects, which kind a
// slot's marker stands for, and what a kind does where it has nothing of
// its own.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/storage/internal/step_cache.hpp"

namespace vanta {

// Each kind's factory and run hook, defined in the kind's own file.
std::unique_ptr<StorageFile> make_netcdf_file(int fid);
std::unique_ptr<StorageFile> make_buffered_file(int fid);
std::unique_ptr<StorageFile> make_binary_file(int fid);
std::unique_ptr<StorageFile> make_list_file(int fid);
// Run hook of the list kind, reached only through the run_ended field of its row in KINDS when
// end_storage_run() walks the table.
void end_list_run();
#ifdef VANTA_MPI
std::unique_ptr<StorageFile> make_parallel_file(int fid);
// The in_effect test of the parallel row: when it returns false, kind_of_path() passes that row
// over, and the next row without a prefix (the netCDF one) takes paths that have no prefix.
bool parallel_files();
#endif

namespace {

std::unique_ptr<StorageFile> make_virtual_file(int fid);

// The kinds.  A path value's prefix selects its kind; a path without one
// names a netCDF file (the row with no prefix).
const StorageKind KINDS[] = {
#ifdef VANTA_MPI
    {.marker = MPIFILE3,
     .prefix = "",
     .cut_prefix = false,
     .names = PathNames::file,
     .make = make_parallel_file,
     .in_effect = parallel_files},
#endif
    {.marker = 0, .prefix = "", .cut_prefix = false, .names = PathNames::file, .make = make_netcdf_file},
    {.marker = BUFFILE3,
     .prefix = "BUFFERED",
     .cut_prefix = false,
     .names = PathNames::nothing,
     .make = make_buffered_file},
    {.marker = VIRFILE3,
     .prefix = "VIRTUAL ",
     .cut_prefix = false,
     .names = PathNames::nothing,
     .make = make_virtual_file},
    {.marker = LSTFILE3,
     .prefix = "LIST:",
     .cut_prefix = false,
     .names = PathNames::logical_names,
     .make = make_list_file,
     .run_ended = end_list_run},
    {.marker = BINFILE3, .prefix = "BIN:", .cut_prefix = true, .names = PathNames::file, .make = make_binary_file},
};

// A slot that holds no file: its open failed (NOVALUE3), or a marker no
// kind has.  Nothing can be read, written or closed there.
class NoFile : public StorageFile {
 public:
  using StorageFile::StorageFile;
  // Every open, read and write is refused, while describe, sync and close return an empty outcome
  // and change nothing.
  Outcome open(const OpenRequest&) override { return Outcome::failure(); }
  Outcome create(const std::string&, std::string_view) override { return Outcome::failure(); }
  Outcome describe(std::string_view) override { return {}; }
  std::string access_line(const std::string& access) const override {
    return "NetCDF ID: " + right(slot().NCID3, 9) + "  opened as " + access;
  }
  Outcome read_flags(int, int, int*, const FlagRequest&) override { return Outcome::failure(); }
  Outcome read_values(int, const int*, const int*, int, int, void*) override { return Outcome::failure(); }
  Outcome write_values(int, const int*, int, const int*, const int*, int, const void*) override {
    return Outcome::failure();
  }
  Outcome sync() override { return {}; }
  CloseResult close() override { return {}; }
};

// Virtual files are not implemented: a path that names one is refused.
class VirtualFile final : public NoFile {
 public:
  using NoFile::NoFile;
  // Refusing here makes select_kind() reset the slot, so no VirtualFile outlives the open attempt.
  Outcome opens(int, std::string_view, const std::string&) const override {
    return warning("OPEN3", 0, 0, "VIRTUAL files not implemented in this VANTA version");
  }
  std::string access_line(const std::string& access) const override {
    return "VIRTUAL \"file\" opened as " + access;
  }
};

std::unique_ptr<StorageFile> make_virtual_file(int fid) { return std::make_unique<VirtualFile>(fid); }

// The kind of a path value: the one whose prefix starts it, else the first
// one without a prefix that is in effect.
const StorageKind& kind_of_path(std::string_view path) {
  // Only the first 8 characters, upper-cased, are compared, which covers the longest prefixes
  // ("BUFFERED", "VIRTUAL "); so "bin:/data/x" becomes "BIN:/DAT" and selects the binary row.
  const std::string start = upper(path.substr(0, 8));
  const StorageKind* fallback = nullptr;
  for (const StorageKind& kind : KINDS) {
    if (kind.prefix.empty()) {
      // Rows without a prefix are only fallbacks: the first whose in_effect is unset or returns
      // true is kept, and a prefixed row found later in the table still wins.
      if (!fallback && (!kind.in_effect || kind.in_effect())) fallback = &kind;
    } else if (start.starts_with(kind.prefix)) {
      return kind;
    }
  }
  return *fallback;
}

// Count of StorageFile objects made in the process; serial numbers start at 1 and are not reused.
std::uint64_t made = 0;

}  // namespace

StorageFile::StorageFile(int fid) : fid_(fid), serial_(++made) {}

// Each file's steps in the process-wide step cache are keyed by its serial, so they are dropped
// when the object goes, whichever kind it was.
StorageFile::~StorageFile() { step_cache().drop_file(serial_); }

std::unique_ptr<StorageFile> make_file(int fid, int marker) {
  std::unique_ptr<StorageFile> file;
  // The first row in table order whose marker equals `marker`, or, for a marker that is not
  // negative, the netCDF row (marker 0); once a file is made, later rows are not used.
  for (const StorageKind& kind : KINDS)
    if (!file && (kind.marker == marker || (marker >= 0 && kind.marker == 0))) {
      file = kind.make(fid);
      file->marker_ = kind.marker;
    }
  // No row matched: the slot gets a NoFile that keeps the marker it was asked for.
  if (!file) {
    file = std::make_unique<NoFile>(fid);
    file->marker_ = marker;
  }
  return file;
}

PathKind path_kind(std::string_view path) {
  const StorageKind& kind = kind_of_path(path);
  // The prefix length is reported only for kinds that cut it: "BIN:x" gives 4, while "LIST:x"
  // gives 0 since its prefix stays in the path.
  return {kind.names, kind.cut_prefix ? kind.prefix.size() : 0};
}

StorageFile* select_kind(int fid, std::string& path, std::string_view name, int fstatus, Outcome& outcome) {
  const StorageKind& kind = kind_of_path(path);
  FileSlot& slot = open_file_table().slot(fid);
  // The file object is placed in the slot before opens() decides; on refusal it is reset, so a
  // refused path leaves no object in the slot.
  slot.file = kind.make(fid);
  auto& file = static_cast<StorageFile&>(*slot.file);
  file.marker_ = kind.marker;
  const Outcome opens = file.opens(fstatus, name, path);
  outcome.add(opens);
  if (!opens.ok()) {
    slot.file.reset();
    return nullptr;
  }
  // Only an accepted path loses its prefix, and only then does the slot's NCID3 take the kind's
  // marker.
  if (kind.cut_prefix) path = path.substr(kind.prefix.size());
  slot.NCID3 = kind.marker;
  return &file;
}

// Sets the slot's NCID3 to `marker` without making a new object; the file already in the slot is
// returned.
StorageFile& take_kind(int fid, int marker) {
  open_file_table().slot(fid).NCID3 = marker;
  return slot_file(fid);
}

void end_storage_run() {
  for (const StorageKind& kind : KINDS)
    if (kind.run_ended) kind.run_ended();
}

Outcome read_step_values(int fid, int vid, const int* start, const int* count, int size, void* buffer) {
  const layout::FileType* type = layout::file_type(open_file_table().slot(fid).FTYPE);
  // Only file types that allow interpolation are read here; the rank is the type's data axes plus
  // one for the record axis, so three data axes give rank 4.
  if (!type || !type->interpolated) return Outcome::failure();
  const int rank = static_cast<int>(type->data.size()) + 1;
  return slot_file(fid).read_values(vid, start, count, rank, size, buffer);
}

Block step_read_failure() { return message({strprintf("netCDF error %d reading file", 0)}); }

std::string flag_write_failure(int fid, int vid) {
  const FileSlot& slot = open_file_table().slot(fid);
  // A variable number below 1 names variable 1, and a number past the slot's variables names
  // QMARK3 in the message.
  const int index = vid < 1 ? 1 : vid;
  const std::string vname = index <= static_cast<int>(slot.vars.size()) ? slot.var(index).VNAME : std::string(QMARK3);
  return "WRTFLAG:  Error writing time-flag for vble " + vname + "from file " + slot.LNAME3;
}

StepStore& steps_of(int fid) { return slot_file(fid).steps(); }

// ------------------------------------------------------- what kinds share

Outcome StorageFile::opens(int, std::string_view, const std::string&) const { return {}; }

bool StorageFile::exists(const std::string& file) const { return path_exists(file); }

// The file is locked for writing before it is removed; when the lock is refused, EWOULDBLOCK is
// reported and the lock's outcome is returned without removing anything.
Outcome StorageFile::remove(const std::string& file, int& error) {
  FileLock replaced;
  Outcome removed = vanta::lock_for_writing(file, trim(slot().LNAME3), replaced);
  if (!removed.ok()) {
    error = EWOULDBLOCK;
    return removed;
  }
  // Otherwise `error` is remove_file's error number, and any non-zero value fails the outcome,
  // which keeps the lock's notes.
  error = remove_file(file, removed);
  if (error != 0) removed.fail();
  return removed;
}

// Kinds that write only whole records keep this refusal; a kind that writes windows overrides it.
Outcome StorageFile::write_window(int, const int*, int, const int*, const int*, int, const void*) {
  return message({"File " + quoted(trim(slot().LNAME3)) + " cannot be written by window: its storage kind writes whole records"});
}

Outcome StorageFile::exec_id(std::string& text) {
  text = pad(library_state().EXECID3, DESCLEN3);
  return {};
}

VerticalGrid StorageFile::vertical_grid(bool) {
  const FileSlot& s = slot();
  VerticalGrid g;
  g.vgtyp = s.VGTYP;
  g.vgtop = s.VGTOP;
  g.levels.assign(s.VGLVLS.begin(), s.VGLVLS.end());
  return g;
}

// By default a file holds its own data, so it names its own slot as the holder.
Outcome StorageFile::resolve(int, int, int, int& holder) {
  holder = fid_;
  return {};
}

int StorageFile::record_of(int checked, int, int) const { return checked; }

Outcome StorageFile::write_entry(std::string_view) { return Outcome::failure(); }

// The lock is kept in the file's write_lock_ member rather than in a local, so it stays with the
// object after this call returns.
Outcome StorageFile::lock_for_writing(const std::string& path) {
  return vanta::lock_for_writing(path, trim(slot().LNAME3), write_lock_);
}

Outcome lock_for_writing(const std::string& path, std::string_view name, FileLock& lock) {
  const std::string lname(trim(name));
  // A device or a pipe (/dev/null, say) is no file of one writer.
  struct stat named {};
  // When stat fails, for instance on a path not yet created, the lock is still attempted; only an
  // existing file that is not regular skips it.
  if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return {};
  LockRefusal refusal;
  if (FileLock::acquire(path, lock, refusal)) return {};
  // A lock held by another process gives a warning; any other refusal only adds a note, and the
  // write goes on without a lock.
  if (refusal.held_elsewhere)
    return warning("OPEN3", 0, 0,
                   "File " + lname + " is being written by another process (" + lock_refusal_text(refusal) +
                       "): " + path);
  return Outcome().add(
      message({"File " + lname + " is written without a lock (" + lock_refusal_text(refusal) + "): " + path}));
}

Outcome StorageFile::write_flags(int, const int*, int) {
  return message({"WRTFLAG:  invalid file type for " + slot().LNAME3});
}

Outcome StorageFile::write_list(std::size_t, const int*, const int*, int, const void*, const char*) {
  return {};  // no auxiliary lists are kept
}

}  // namespace vanta
