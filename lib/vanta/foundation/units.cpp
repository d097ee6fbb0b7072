/*
 * Keeps a table of pool slots indexed directly by unit number; each slot holds the file's stream,
 * its path, a line count and two write flags, while units 5 and 6 map straight to stdin and
 * stdout. unit_open turns UnitOptions into open(2) flags and wraps the descriptor with fdopen in a
 * matching mode. Reads and writes update the flags that unit_close uses to report earlier write
 * errors and to cut the file after the last record written. Writes first offer the text to the log
 * sink, which may take it in place of the file, and every entry point holds an ApiGuard.
 */
#include "vanta/foundation/units.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/internal/stream.hpp"

namespace vanta {
namespace {

// A default-constructed Unit is the closed state; unit_close restores it by assignment.
struct Unit {
  Stream stream;
  std::string path;
  long lines_read = 0;
  bool last_op_write = false;  // a sequential file ends after its last record written
  bool written = false;        // a record was written
};

// The pool of units 10..99, indexed by unit number.
struct UnitTable {
  // One entry per number from 0 to 99, so indexing needs no offset; entries below FIRST_POOL_UNIT
  // are never used.
  std::array<Unit, LAST_POOL_UNIT + 1> units{};
  // Lines read from unit 5, which has no slot of its own.
  long stdin_lines = 0;
};

UnitTable& unit_table() {
  static UnitTable table;
  return table;
}

bool in_pool(int unit) { return unit >= FIRST_POOL_UNIT && unit <= LAST_POOL_UNIT; }

// A failure that left errno at 0 still gives a positive status, 1.
int errno_status() { return errno > 0 ? errno : 1; }

// open(2) flags for a Fortran-style OPEN.
int open_flags(const UnitOptions& o) {
  // Old adds no creation flag, so a missing file fails the open; New's O_EXCL fails when the file
  // exists.
  int flags = 0;
  switch (o.action) {
    case UnitAction::Read: flags = O_RDONLY; break;
    case UnitAction::Write: flags = O_WRONLY; break;
    case UnitAction::ReadWrite: flags = O_RDWR; break;
  }
  switch (o.status) {
    case UnitStatus::Old: break;
    case UnitStatus::New: flags |= O_CREAT | O_EXCL; break;
    case UnitStatus::Unknown: flags |= O_CREAT; break;
  }
  if (o.append) flags |= O_APPEND;
  return flags | O_CLOEXEC;
}

// fdopen's "w" does not truncate, so an existing file keeps its old bytes until unit_close cuts
// them after the last write; ReadWrite with append gets "r+", and the descriptor's O_APPEND still
// sends writes to the end.
const char* fopen_mode(const UnitOptions& o) {
  if (o.append && o.action == UnitAction::Write) return o.formatted ? "a" : "ab";
  switch (o.action) {
    case UnitAction::Read: return o.formatted ? "r" : "rb";
    case UnitAction::Write: return o.formatted ? "w" : "wb";
    case UnitAction::ReadWrite: break;
  }
  return o.formatted ? "r+" : "r+b";
}

}  // namespace

int unit_open(int unit, std::string_view path, const UnitOptions& options) {
  const ApiGuard api_guard;
  // Units outside 10..99 give EBADF, and an occupied slot gives EBUSY.
  if (!in_pool(unit)) return EBADF;
  Unit& u = unit_table().units[static_cast<std::size_t>(unit)];
  if (u.stream) return EBUSY;
  const std::string p(path);
  const int fd = ::open(p.c_str(), open_flags(options), 0644);
  if (fd < 0) return errno_status();
  Stream f(::fdopen(fd, fopen_mode(options)));
  if (!f) {
    const int status = errno_status();
    ::close(fd);
    return status;
  }
  u.stream = std::move(f);
  u.path = p;
  // The write flags are already false, because closing resets the whole slot.
  u.lines_read = 0;
  return 0;
}

bool unit_is_open(int unit) {
  const ApiGuard api_guard;
  if (unit == STDIN_UNIT || unit == STDOUT_UNIT) return true;
  return in_pool(unit) && unit_table().units[static_cast<std::size_t>(unit)].stream != nullptr;
}

int unit_close(int unit) {
  const ApiGuard api_guard;
  // Closing an out-of-pool or unopened unit succeeds with 0.
  if (!in_pool(unit)) return 0;
  Unit& u = unit_table().units[static_cast<std::size_t>(unit)];
  if (!u.stream) return 0;
  std::FILE* f = u.stream.get();
  // A write that failed earlier may have dropped what stdio held, leaving
  // the flush below nothing to fail on: the error indicator keeps it.
  int status = u.written && std::ferror(f) ? EIO : 0;
  // The flush must succeed first so that ftell reports the position just after the last bytes
  // written.
  if (u.last_op_write && std::fflush(f) == 0) {
    // As with any sequential file, what follows the last record written is
    // gone; a regular file that cannot be cut keeps an old tail, which is a
    // failure.  Devices and pipes have no tail.
    const long end = std::ftell(f);
    struct stat info {};
    // A failed cut counts only for regular files; pipes and devices fail ftruncate without harm.
    if (end >= 0 && ::ftruncate(::fileno(f), end) != 0 && ::fstat(::fileno(f), &info) == 0 &&
        S_ISREG(info.st_mode))
      status = errno_status();
  }
  // Ownership is released before fclose, so the Stream cannot close the file a second time; a
  // close error only sets the status when nothing failed earlier.
  const int rc = std::fclose(u.stream.release());
  if (rc != 0 && status == 0) status = errno_status();
  u = Unit{};
  return status;
}

std::FILE* unit_stream(int unit) {
  const ApiGuard api_guard;
  if (unit == STDIN_UNIT) return stdin;
  if (unit == STDOUT_UNIT) return stdout;
  if (!in_pool(unit)) return nullptr;
  return unit_table().units[static_cast<std::size_t>(unit)].stream.get();
}

std::string unit_path(int unit) {
  const ApiGuard api_guard;
  if (!in_pool(unit)) return {};
  return unit_table().units[static_cast<std::size_t>(unit)].path;
}

int unit_read_line(int unit, std::string& line) {
  const ApiGuard api_guard;
  std::FILE* f = unit_stream(unit);
  line.clear();
  if (!f) return EBADF;
  // One buffer for every unit: the library is single-threaded, and a line
  // is copied out before the next is read.
  static char* buffer = nullptr;
  static std::size_t capacity = 0;
  const ssize_t n = ::getline(&buffer, &capacity, f);
  if (n < 0) {
    if (std::ferror(f)) return errno_status();
    // End of file without a stream error gives IOSTAT_END and leaves the line empty.
    return IOSTAT_END;
  }
  std::size_t size = static_cast<std::size_t>(n);
  if (size > 0 && buffer[size - 1] == '\n') --size;
  // "AB\r\n" yields "AB", and a final "\r" without a newline is dropped as well.
  if (size > 0 && buffer[size - 1] == '\r') --size;
  line.assign(buffer, size);
  // A read after a write clears the flag, so unit_close does not cut the file at a read position.
  if (in_pool(unit)) unit_table().units[static_cast<std::size_t>(unit)].last_op_write = false;
  if (unit == STDIN_UNIT)
    ++unit_table().stdin_lines;
  else if (in_pool(unit))
    ++unit_table().units[static_cast<std::size_t>(unit)].lines_read;
  return 0;
}

long unit_lines_read(int unit) {
  const ApiGuard api_guard;
  if (unit == STDIN_UNIT) return unit_table().stdin_lines;
  if (!in_pool(unit)) return 0;
  return unit_table().units[static_cast<std::size_t>(unit)].lines_read;
}

int unit_write_text(int unit, std::string_view text) {
  const ApiGuard api_guard;
  // When the sink takes the text, the unit is not touched and its write flags stay as they were.
  if (to_log_sink(unit, text, false)) return 0;
  std::FILE* f = unit_stream(unit);
  if (!f) return EBADF;
  if (in_pool(unit)) {
    Unit& u = unit_table().units[static_cast<std::size_t>(unit)];
    // The flags are set before writing, so a failed write still marks the unit and unit_close
    // checks ferror.
    u.last_op_write = u.written = true;
  }
  if (!text.empty() && fwrite_unlocked(text.data(), 1, text.size(), f) != text.size()) return errno_status();
  return 0;
}

int unit_write_line(int unit, std::string_view line) {
  const ApiGuard api_guard;
  if (to_log_sink(unit, line, true)) return 0;
  const int status = unit_write_text(unit, line);
  if (status != 0) return status;
  // The line end is written separately, after the text succeeded.
  return putc_unlocked('\n', unit_stream(unit)) == EOF ? errno_status() : 0;
}

int unit_flush(int unit) {
  const ApiGuard api_guard;
  std::FILE* f = unit_stream(unit);
  if (!f) return EBADF;
  return std::fflush(f) == 0 ? 0 : errno_status();
}

void close_all_pool_units() {
  const ApiGuard api_guard;
  // The status of each close is dropped.
  for (int unit = FIRST_POOL_UNIT; unit <= LAST_POOL_UNIT; ++unit) unit_close(unit);
}

}  // namespace vanta
