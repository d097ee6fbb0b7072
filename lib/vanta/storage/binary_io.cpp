// The binary layer's reports, stream operations and request checks.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/binary_io.hpp"

namespace vanta::bin {


void say(const std::string& message) { m3mesgc(message.c_str()); }

// A failed system call: the message, then the system's text for it.
void fail_sys(const std::string& message) {
  const int err = errno;
  say(message);
  if (err != 0) say(std::strerror(err));
}

// A failed read: a short read at the end of the file has no system error.
void fail_read(const std::string& message, std::FILE* stream) {
  const int err = errno;
  say(message);
  if (stream && std::feof(stream))
    say("Unexpected end of file");
  else if (err != 0)
    say(std::strerror(err));
}

std::string tagged(const char* routine, const char* text) { return std::string(routine) + ":  " + text; }


bool seek_to(std::FILE* stream, off_t pos) {
  errno = 0;
  return fseeko(stream, pos, SEEK_SET) == 0;
}

bool read_bytes(std::FILE* stream, void* buffer, off_t n) {
  errno = 0;
  if (n <= 0) return true;
  return std::fread(buffer, 1, static_cast<std::size_t>(n), stream) == static_cast<std::size_t>(n);
}

bool write_bytes(std::FILE* stream, const void* buffer, off_t n) {
  errno = 0;
  if (n <= 0) return true;
  return std::fwrite(buffer, 1, static_cast<std::size_t>(n), stream) == static_cast<std::size_t>(n);
}

// Pushes the stream's data to the disk.
bool sync_stream(std::FILE* stream) {
  errno = 0;
  if (std::fflush(stream) != 0) return false;
  return ::fsync(fileno(stream)) == 0;
}


// The state of slot `fid` with its open stream, or null after the routine's
// report.
BIN_STATE* open_state(const char* routine, int fid) {
  if (fid < 1 || fid > MAXFILES3) {
    say(tagged(routine, "bad FID"));
    return nullptr;
  }
  BinaryFile* file = binary_file(fid);
  BIN_STATE* state = file ? file->state.get() : nullptr;
  if (!state) {
    say(tagged(routine, "file not yet open"));
    return nullptr;
  }
  if (!state->stream) {
    say(tagged(routine, "bad FID"));
    return nullptr;
  }
  return state;
}

// Byte offset of record `record` (1-based); false, after a report, for a
// record number that no file can hold.  Every offset inside the record then
// fits in off_t as well.
bool record_start(const char* routine, const BIN_STATE& s, int record, off_t& pos) {
  off_t skip = 0;
  off_t end = 0;
  if (record < 1 || __builtin_mul_overflow(static_cast<off_t>(record - 1), s.rec_size, &skip) ||
      __builtin_add_overflow(skip, s.hdr_size, &pos) || __builtin_add_overflow(pos, s.rec_size, &end)) {
    say(std::string(routine) + strprintf(":  bad record number %d", record));
    return false;
  }
  return true;
}

// vid < 1 stands for every variable; above `limit` there is no variable.
bool check_vid(const char* routine, int vid, int limit) {
  if (vid > limit) {
    say(std::string(routine) + strprintf(":  bad VID %d", vid));
    return false;
  }
  return true;
}

bool check_layer(const char* routine, const BIN_STATE& s, int layer) {
  if (layer > s.nlays) {
    say(std::string(routine) + strprintf(":  bad LAYER %d", layer));
    return false;
  }
  return true;
}

// xtrbin3() and wrbpatch() index a layer as NCOLS x NROWS values.
bool check_gridded(const char* routine, const BIN_STATE& s) {
  if (static_cast<long long>(s.ncols) * s.nrows != s.hsize) {
    say(tagged(routine, "file does not have a gridded layout"));
    return false;
  }
  return true;
}


// The file types with a native binary layout.
bool binary_type(int ftype) {
  switch (ftype) {
    case CUSTOM3:
    case SMATRX3:
    case GRDDED3:
    case PROFIL3:
    case BNDARY3:
    case IDDATA3:
      return true;
    default:
      return false;
  }
}

// Closes a stream after a failure inside crtbin3()/opnbin3() and drops the
// state.
void abandon(const char* routine, std::unique_ptr<BIN_STATE>& state, Stream& stream) {
  errno = 0;
  if (stream && std::fclose(stream.release()) != 0) fail_sys(tagged(routine, "fclose() failure"));
  state.reset();
}

bool allocate_state(const char* routine, std::unique_ptr<BIN_STATE>& state) {
  state.reset();
  try {
    state = std::make_unique<BIN_STATE>();
  } catch (const std::bad_alloc&) {
    say(tagged(routine, "malloc( BIN_STATE ) failure"));
    return false;
  }
  return true;
}

// Length of the open file; -1 when it cannot be had, -2 when the path is
// not a regular file (a directory or a device has no header to read).
off_t file_length(std::FILE* stream) {
  struct stat info {};
  errno = 0;
  if (::fstat(fileno(stream), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) return -2;
  return info.st_size;
}


}  // namespace vanta::bin
