// The native binary kind: a binary file's object and how the store's entry
// routines reach the layer's routines through it.
#include <string>

#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/storage/internal/binary.hpp"

namespace vanta {
namespace {

// Joins the first n values, each formatted by right() in a 9-wide field, with no separator; n = 0
// gives an empty string, and {1, 20} gives two 9-character fields.
std::string int_list(const int* values, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += right(values[i], 9);
  return text;
}

}  // namespace

// Each call makes a new BinaryFile bound to table slot fid; the caller owns it.
std::unique_ptr<StorageFile> make_binary_file(int fid) { return std::make_unique<BinaryFile>(fid); }

// The layer routines return nonzero on success, which maps to a default (successful) Outcome; zero
// maps to a bare failure whose message the layer routine has already given.
Outcome BinaryFile::open(const OpenRequest& request) {
  return opnbin3(request.path, fid(), request.mode) != 0 ? Outcome() : Outcome::failure();
}

Outcome BinaryFile::create(const std::string& path, std::string_view) {
  return crtbin3(path, fid()) != 0 ? Outcome() : Outcome::failure();
}

// The layer file is closed only when a state is held, and abandoning succeeds whatever closebin3
// returns.
Outcome BinaryFile::abandon() {
  if (state) closebin3(fid());
  return {};
}

Outcome BinaryFile::describe(std::string_view fname) {
  if (dscbin3(fid()) != 0) return {};
  return warning("DESC3", 0, 0, "Error reading header for BINFIL3 file " + std::string(fname));
}

std::string BinaryFile::access_line(const std::string& access) const {
  return "Native-binary file opened as " + access;
}

// A failed flag read gives a warning only when the request is verbose; otherwise the failure is
// silent.
Outcome BinaryFile::read_flags(int vid, int record, int flag[2], const FlagRequest& request) {
  if (rdbflag(fid(), vid, record, flag)) return {};
  if (!request.verbose) return Outcome::failure();
  return Outcome(warning("RDTFLAG", request.jdate, request.jtime,
                         "Error reading time-flags for BINIO3 file " + pad(slot().LNAME3, NAMLEN3)));
}

// Whole layers of one variable, record by record.
Outcome BinaryFile::read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) {
  const FileSlot& s = slot();
  const VariableSlot& v = s.var(vid);
  // k is the 0-based position of the time dimension in start and count.
  const int k = rank - 1;  // time; layers come just before it
  // A request for every layer from layer 1 becomes -1, which rdbvars reads as all layers;
  // otherwise the start layer is passed. With NLAYS 5, start 1 and count 5 give -1, and start 3
  // gives layer 3.
  const int layer = (start[k - 1] == 1 && count[k - 1] == s.NLAYS) ? -1 : start[k - 1];
  // A double value takes two 4-byte words.
  const int words = v.VTYPE == M3DBLE ? 2 : 1;
  auto* position = static_cast<char*>(buffer);
  bool ok = true;
  // The loop goes on after a failed record, so every requested record is tried and any failure
  // clears ok.
  for (int r = start[k]; r < start[k] + count[k]; ++r) {
    if (!rdbvars(fid(), vid, layer, r, position)) ok = false;
    // Each record takes size * words * 4 bytes of the buffer: 1000 REAL values advance 4000 bytes,
    // and 1000 doubles advance 8000.
    position += static_cast<std::size_t>(size) * static_cast<std::size_t>(words) * 4;
  }
  if (ok) return {};
  return message({"Error reading variable " + pad(v.VNAME, NAMLEN3) + "from file " + pad(s.LNAME3, NAMLEN3)});
}

Outcome BinaryFile::write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int,
                                 const void* buffer) {
  const int fid = this->fid();
  const FileSlot& slot = this->slot();
  // Flags are written only after the values are written, so a failed value write leaves the step's
  // flags as they were.
  if (wrbvars(fid, vid, irec, buffer) && wrbflag(fid, vid, irec, flag)) {
    // As for netCDF files, a complete step of a volatile file goes to the
    // disk at once, record count included, for readers in other processes.
    if (vid >= 1 || !slot.VOLATILE3) return {};
    Outcome synced = sync();
    if (!synced.ok()) synced.add(message({"Error with disk synchronization for file:  " + slot.LNAME3}));
    return synced;
  }
  const layout::FileType* type = layout::file_type(slot.FTYPE);
  // The rank is the file type's data dimensions plus time, or 4 when the type is unknown; it sets
  // how many start and count entries the message prints.
  const int rank = type ? static_cast<int>(type->data.size()) + 1 : 4;
  if (vid < 1)
    return routine_warning("WRVARS", trimmed({"Error writing ALL-VARIABLES to BINIO file " + slot.LNAME3,
                                              "VANTA file ID " + right(fid, 9), "dims array  " + int_list(start, rank),
                                              "delts array " + int_list(count, rank)}));
  return routine_warning("WRVARS",
                         trimmed({"Error writing variable " + slot.var(vid).VNAME + "to BINIO file " + slot.LNAME3,
                                  "variable  ID  " + right(vid, 9), "VANTA file ID " + right(fid, 9),
                                  "dims array  " + int_list(start, rank), "delts array " + int_list(count, rank)}));
}

Outcome BinaryFile::write_flags(int vid, const int flag[2], int irec) {
  if (wrbflag(fid(), vid, irec, flag)) return {};
  return message({flag_write_failure(fid(), vid)});
}

Outcome BinaryFile::sync() {
  if (flushbin3(fid()) != 0) return {};
  return message({"Error flushing BINIO3 file " + quoted(trim(slot().LNAME3))});
}

// closebin3's nonzero return becomes the first field of the result.
CloseResult BinaryFile::close() { return CloseResult{closebin3(fid()) != 0, "BINFIL3", false, 0}; }

}  // namespace vanta
