// Native binary files: time flags and values of records, windows and
// patches, flushing and closing.
#include "vanta/storage/binary.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/binary.hpp"
#include "vanta/storage/internal/binary_io.hpp"

namespace vanta {

using namespace bin;

namespace {

// The flag pairs a request addresses: the file's state, the byte offset of
// the first pair and their number (one variable's, or max(NVARS, 1) for
// vid < 1); null after the routine's report.
BIN_STATE* flag_pairs(const char* routine, int fid, int vid, int record, off_t& pos, int& n) {
  BIN_STATE* s = open_state(routine, fid);
  if (!s) return nullptr;
  // A file with no variables still has one flag pair per record, so vid < 1 addresses at least one
  // pair.
  const int npairs = std::max(s->nvars, 1);
  if (!check_vid(routine, vid, npairs) || !record_start(routine, *s, record, pos)) return nullptr;
  n = vid >= 1 ? 1 : npairs;
  // Each pair is two 4-byte ints, so variable vid starts 8 * (vid - 1) bytes past the record
  // start; vid 3 is at pos + 16.
  if (vid >= 1) pos += 8 * static_cast<off_t>(vid - 1);
  return s;
}

}  // namespace

// Fills 2 * n ints of flags, so a vid < 1 caller needs room for 2 * max(NVARS, 1) ints.
int rdbflag(int fid, int vid, int record, int* flags) {
  const ApiGuard api_guard;
  off_t pos = 0;
  int n = 0;
  BIN_STATE* s = flag_pairs("RDBFLAG", fid, vid, record, pos, n);
  if (!s) return 0;
  if (!seek_to(s->stream.get(), pos)) {
    fail_sys("RDBFLAG:  fseeko( TIMESTEP HEADER ) failure");
    return 0;
  }
  Bytes bytes(8 * static_cast<std::size_t>(n));
  if (!read_bytes(s->stream.get(), bytes.data(), static_cast<off_t>(bytes.size()))) {
    fail_read("RDBFLAG:  fread( TIMESTEP HEADER ) failure", s->stream.get());
    return 0;
  }
  s->mode = 2;
  // Each 4-byte field in the file is decoded by get_int into consecutive flag ints.
  for (int i = 0; i < 2 * n; ++i) flags[i] = get_int(bytes.data() + 4 * i);
  return 1;
}

int wrbflag(int fid, int vid, int record, const int* flags) {
  const ApiGuard api_guard;
  off_t pos = 0;
  int n = 0;
  BIN_STATE* s = flag_pairs("WRBFLAG", fid, vid, record, pos, n);
  if (!s) return 0;
  Bytes bytes(8 * static_cast<std::size_t>(n));
  // Every addressed pair gets the same two flags, so a vid < 1 write marks all variables' pairs
  // alike.
  for (int i = 0; i < n; ++i) {
    put_int(bytes.data() + 8 * i, flags[0]);
    put_int(bytes.data() + 8 * i + 4, flags[1]);
  }
  if (!seek_to(s->stream.get(), pos)) {
    fail_sys("RDBFLAG:  fseeko( TIMESTEP HEADER ) failure");
    return 0;
  }
  if (!write_bytes(s->stream.get(), bytes.data(), static_cast<off_t>(bytes.size()))) {
    fail_sys("WRBFLAG:  fwrite( TIMESTEP HEADER ) failure");
    return 0;
  }
  s->mode = 2;
  // The record count in the header is raised before nrecs and the table's MXREC, so a failed
  // header write leaves both counts as they were.
  if (record > s->nrecs) {
    unsigned char count[4];
    put_int(count, record);
    if (!seek_to(s->stream.get(), binhdr::MXREC)) {
      fail_sys("WRBFLAG:  fseeko( MXREC ) failure");
      return 0;
    }
    if (!write_bytes(s->stream.get(), count, 4)) {
      fail_sys("RDBFLAG:  fwrite( MXREC ) failure");
      return 0;
    }
    s->nrecs = record;
    FileSlot& slot = open_file_table().slot(fid);
    // std::max keeps the table's MXREC from shrinking if it is already past this record.
    slot.MXREC = std::max(slot.MXREC, record);
  }
  return 1;
}

int rdbvars(int fid, int vid, int layer, int record, void* buffer) {
  const ApiGuard api_guard;
  BIN_STATE* s = open_state("RDBVARS", fid);
  if (!s) return 0;
  off_t pos = 0;
  if (!record_start("RDBVARS", *s, record, pos) || !check_vid("RDBVARS", vid, s->nvars) ||
      !check_layer("RDBVARS", *s, layer))
    return 0;
  auto* out = static_cast<unsigned char*>(buffer);

  // For file types not read as whole records, one layer of every variable is gathered in variable
  // order. Variable v's layer L starts at var_offset[v] + (L - 1) * layer_bytes[v]; with 400-byte
  // layers, layer 2 starts 400 bytes in.
  if (vid < 1 && layer >= 1 && !whole_record_type(s->ftype)) {
    // One layer of every variable, one after the other.
    for (int v = 0; v < s->nvars; ++v) {
      const off_t per_layer = s->layer_bytes[static_cast<std::size_t>(v)];
      if (!seek_to(s->stream.get(), pos + s->var_offset[static_cast<std::size_t>(v)] + (layer - 1) * per_layer)) {
        fail_sys("RDBVARS:  fseeko( V-TIMESTEP ) failure");
        return 0;
      }
      if (!read_bytes(s->stream.get(), out, per_layer)) {
        fail_read("RDBVARS:  fread( V-TIMESTEP ) failure", s->stream.get());
        return 0;
      }
      out += per_layer;
    }
    s->mode = 2;
    return 1;
  }

  // A named variable is that variable alone, whatever the file type, so
  // that the transfer never runs past a buffer sized for one variable.
  off_t bytes = 0;
  // Every variable with no layer chosen, or any vid < 1 on a whole-record type, reads the record's
  // whole data part: rec_size - data_start bytes after data_start.
  if (vid < 1) {
    pos += s->data_start;
    bytes = s->rec_size - s->data_start;
  } else {
    const off_t per_layer = s->layer_bytes[static_cast<std::size_t>(vid - 1)];
    pos += s->var_offset[static_cast<std::size_t>(vid - 1)];
    // For one variable, layer >= 1 reads that layer alone, and otherwise all nlays layers in one
    // transfer.
    if (layer >= 1) {
      pos += (layer - 1) * per_layer;
      bytes = per_layer;
    } else {
      bytes = s->nlays * per_layer;
    }
  }
  if (!seek_to(s->stream.get(), pos)) {
    fail_sys("RDBVARS:  fseeko( TIMESTEP ) failure");
    return 0;
  }
  if (!read_bytes(s->stream.get(), out, bytes)) {
    fail_read("RDBVARS:  fread( TIMESTEP ) failure", s->stream.get());
    return 0;
  }
  s->mode = 2;
  return 1;
}

// Writes either the whole data part of the record (vid < 1) or every layer of one variable. No
// layer can be chosen, and the variable index is checked only for vid >= 1.
int wrbvars(int fid, int vid, int record, const void* buffer) {
  const ApiGuard api_guard;
  BIN_STATE* s = open_state("WRBVARS", fid);
  if (!s) return 0;
  off_t pos = 0;
  if (!record_start("WRBVARS", *s, record, pos)) return 0;
  off_t bytes = 0;
  if (vid < 1) {
    pos += s->data_start;
    bytes = s->rec_size - s->data_start;
  } else {
    if (!check_vid("WRBVARS", vid, s->nvars)) return 0;
    pos += s->var_offset[static_cast<std::size_t>(vid - 1)];
    bytes = s->nlays * s->layer_bytes[static_cast<std::size_t>(vid - 1)];
  }
  if (!seek_to(s->stream.get(), pos)) {
    fail_sys("WRBVARS:  fseeko( TIMESTEP ) failure");
    return 0;
  }
  if (!write_bytes(s->stream.get(), buffer, bytes)) {
    fail_sys("WRBVARS:  fwrite( TIMESTEP ) failure");
    return 0;
  }
  s->mode = 2;
  return 1;
}

int xtrbin3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int record,
            void* buffer) {
  const ApiGuard api_guard;
  BIN_STATE* s = open_state("XTRBIN3", fid);
  if (!s) return 0;
  off_t pos = 0;
  if (!check_gridded("XTRBIN3", *s) || !check_vid("XTRBIN3", vid, s->nvars) ||
      !record_start("XTRBIN3", *s, record, pos))
    return 0;
  // Window bounds are 1-based and inclusive, and each must lie within the file's layers, rows and
  // columns.
  if (lay0 < 1 || lay1 < lay0 || lay1 > s->nlays || row0 < 1 || row1 < row0 || row1 > s->nrows || col0 < 1 ||
      col1 < col0 || col1 > s->ncols) {
    say(strprintf("XTRBIN3:  bad window:  layers %d..%d, rows %d..%d, columns %d..%d", lay0, lay1, row0, row1, col0,
                  col1));
    return 0;
  }
  // The slot's inbuf is kept between calls, grows to the largest layer span read, and is never
  // shrunk here.
  Bytes& inbuf = binary_file(fid)->inbuf;
  auto* out = static_cast<unsigned char*>(buffer);
  const int first = vid >= 1 ? vid : 1;
  const int last = vid >= 1 ? vid : s->nvars;
  for (int v = first; v <= last; ++v) {
    const std::size_t iv = static_cast<std::size_t>(v - 1);
    const off_t per_layer = s->layer_bytes[iv];
    const off_t needed = (lay1 - lay0 + 1) * per_layer;
    if (static_cast<std::size_t>(needed) > inbuf.size()) {
      // The larger buffer is built first and swapped in, so a failed allocation leaves inbuf as it
      // was.
      try {
        Bytes larger(static_cast<std::size_t>(needed));
        inbuf.swap(larger);
      } catch (const std::bad_alloc&) {
        say("XTRBIN3:  malloc() failure");
        return 0;
      }
    }
    // Only layers lay0..lay1 of the variable are read, so inbuf holds that span starting at layer
    // lay0.
    if (!seek_to(s->stream.get(), pos + s->var_offset[iv] + (lay0 - 1) * per_layer)) {
      fail_sys("XTRBIN3:  fseeko( TIMESTEP ) failure");
      return 0;
    }
    if (!read_bytes(s->stream.get(), inbuf.data(), needed)) {
      fail_read("XTRBIN3:  fread( TIMESTEP ) failure", s->stream.get());
      return 0;
    }
    // The width of one value comes from tsizes, indexed by the variable's type.
    const std::size_t width = static_cast<std::size_t>(tsizes[static_cast<std::size_t>(s->vtypes[iv])]);
    const std::size_t run = static_cast<std::size_t>(col1 - col0 + 1) * width;
    for (int l = 0; l <= lay1 - lay0; ++l)
      for (int r = row0; r <= row1; ++r) {
        // The cell index is relative to layer lay0 in inbuf. With ncols 10, nrows 5, l = 1, r = 2
        // and col0 = 3, it is (1*5 + 1)*10 + 2 = 62.
        const std::size_t cell = (static_cast<std::size_t>(l) * static_cast<std::size_t>(s->nrows) +
                                  static_cast<std::size_t>(r - 1)) *
                                     static_cast<std::size_t>(s->ncols) +
                                 static_cast<std::size_t>(col0 - 1);
        // Output is packed by variable, then layer, then row, with col1 - col0 + 1 values per row.
        std::memcpy(out, inbuf.data() + cell * width, run);
        out += run;
      }
  }
  s->mode = 2;
  return 1;
}

// Writes a patch_cols by patch_rows patch of one variable at col0, row0 on every layer. The data
// is read in layer, row, column order, one seek and write per row.
int wrbpatch(int fid, int vid, int col0, int row0, int patch_cols, int patch_rows, int record, const void* data) {
  const ApiGuard api_guard;
  BIN_STATE* s = open_state("WRBPATCH", fid);
  if (!s) return 0;
  if (vid < 1) {
    say("WRBPATCH:  ALLVARS write is not supported");
    return 0;
  }
  off_t pos = 0;
  if (!check_vid("WRBPATCH", vid, s->nvars) || !check_gridded("WRBPATCH", *s) ||
      !record_start("WRBPATCH", *s, record, pos))
    return 0;
  // The bounds test takes patch sizes from ncols and nrows rather than adding to col0. With ncols
  // 10 and patch_cols 4, col0 7 passes (columns 7..10) and col0 8 is refused.
  if (patch_cols < 1 || patch_rows < 1 || col0 < 1 || row0 < 1 || col0 - 1 > s->ncols - patch_cols ||
      row0 - 1 > s->nrows - patch_rows) {
    say(strprintf("WRBPATCH:  bad window:  %d columns, %d rows at column %d, row %d", patch_cols, patch_rows, col0,
                  row0));
    return 0;
  }
  const std::size_t iv = static_cast<std::size_t>(vid - 1);
  const off_t width = tsizes[static_cast<std::size_t>(s->vtypes[iv])];
  const off_t run = patch_cols * width;
  const auto* in = static_cast<const unsigned char*>(data);
  for (int l = 0; l < s->nlays; ++l)
    for (int r = row0; r < row0 + patch_rows; ++r) {
      const off_t cell = static_cast<off_t>(r - 1) * s->ncols + (col0 - 1);
      if (!seek_to(s->stream.get(), pos + s->var_offset[iv] + l * s->layer_bytes[iv] + cell * width)) {
        fail_sys("WRBPATCH:  single-vble fseeko() failure");
        return 0;
      }
      if (!write_bytes(s->stream.get(), in, run)) {
        fail_sys("WRBPATCH:  single-vble fwrite() failure");
        return 0;
      }
      in += run;
    }
  s->mode = 2;
  return 1;
}

// A write that failed earlier (a full disk, a file-size limit) may have
// lost bytes that stdio had buffered, so that a later flush has nothing
// left to fail on: the stream's error indicator keeps the failure, and a
// sync or close of such a file fails.
int flushbin3(int fid) {
  const ApiGuard api_guard;
  BIN_STATE* s = open_state("FLUSHBIN3", fid);
  if (!s) return 0;
  // The error indicator is checked only for writable streams.
  if (s->writable && std::ferror(s->stream.get())) {
    say("FLUSHBIN3:  an earlier write to the file failed");
    return 0;
  }
  if (!sync_stream(s->stream.get())) {
    fail_sys("FLUSHBIN3:  fsync() failure");
    return 0;
  }
  return 1;
}

int closebin3(int fid) {
  const ApiGuard api_guard;
  BIN_STATE* s = open_state("CLOSEBIN3", fid);
  if (!s) return 0;
  // The error indicator must be read before fclose, after which the stream is gone.
  const bool failed_before = s->writable && std::ferror(s->stream.get()) != 0;
  // errno is cleared and saved so that the reported error is fclose's, even after the state reset
  // below.
  errno = 0;
  // release() gives the stream to fclose, so the unique_ptr cannot close it a second time.
  const int rc = std::fclose(s->stream.release());
  const int err = errno;
  // The slot's state is dropped whether or not fclose succeeded, so afterwards the fid has no
  // binary state.
  binary_file(fid)->state.reset();
  if (rc != 0) {
    errno = err;
    fail_sys("CLOSEBIN3:  fclose() failure");
    return 0;
  }
  if (failed_before) {
    say("CLOSEBIN3:  an earlier write to the file failed");
    return 0;
  }
  return 1;
}

}  // namespace vanta
