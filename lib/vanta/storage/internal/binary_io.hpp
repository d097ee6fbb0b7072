// What the binary layer's routines share: their reports, stream operations
// that clear errno first (so that reports are honest), the header's
// encoding, and the checks of a request against a file's state.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/stream.hpp"
#include "vanta/storage/internal/binary.hpp"

namespace vanta::bin {

using Bytes = std::vector<unsigned char>;

inline constexpr int NDOUBLES = 9;  // P_ALP, P_BET, P_GAM, XCENT, YCENT, XORIG, YORIG, XCELL, YCELL

// ---- reports
void say(const std::string& message);
// A failed system call: the message, then the system's text for it.
void fail_sys(const std::string& message);
// A failed read: a short read at the end of the file has no system error.
void fail_read(const std::string& message, std::FILE* stream);
std::string tagged(const char* routine, const char* text);

// ---- stream operations
bool seek_to(std::FILE* stream, off_t pos);
bool read_bytes(std::FILE* stream, void* buffer, off_t n);
bool write_bytes(std::FILE* stream, const void* buffer, off_t n);
// Pushes the stream's data to the disk.
bool sync_stream(std::FILE* stream);
// Length of the open file; -1 when it cannot be had, -2 when the path is
// not a regular file (a directory or a device has no header to read).
off_t file_length(std::FILE* stream);

// ---- header encoding (integers 32-bit little-endian)
void put_int(unsigned char* at, int value);
int get_int(const unsigned char* at);
// A fixed-width text field: cut, or blank-padded when the value is shorter.
void put_text(unsigned char* at, const std::string& value, std::size_t width);
std::string get_text(const unsigned char* at, std::size_t width);
// A number as text in a slot, ended by a zero byte.  "%27.19e" always fits
// its 28-byte slot.  "%15.9e" of a negative real takes all 16 bytes of its
// slot: the zero byte is then left out rather than spilled into the next.
void put_number(unsigned char* at, const char* format, double value, std::size_t slot);
// Reads a number text of at most `slot` bytes; false unless the slot holds a
// number and nothing else up to its zero byte.
bool get_number(const unsigned char* at, std::size_t slot, double& value);
std::array<double, NDOUBLES> doubles_of(const FileDescription& d);
void set_doubles(FileSlot& s, const std::array<double, NDOUBLES>& v);
// The fixed header of a new file from the description record.
Bytes fixed_header(const FileDescription& d);
// One block of the variable header: a field of `width` bytes per variable.
Bytes variable_block(const std::vector<std::string>& fields, int nvars, std::size_t width);

// ---- requests against a file's state
// The state of slot `fid` with its open stream, or null after the routine's
// report.
BIN_STATE* open_state(const char* routine, int fid);
// Byte offset of record `record` (1-based); false, after a report, for a
// record number that no file can hold.  Every offset inside the record then
// fits in off_t as well.
bool record_start(const char* routine, const BIN_STATE& s, int record, off_t& pos);
// vid < 1 stands for every variable; above `limit` there is no variable.
bool check_vid(const char* routine, int vid, int limit);
bool check_layer(const char* routine, const BIN_STATE& s, int layer);
// xtrbin3() and wrbpatch() index a layer as NCOLS x NROWS values.
bool check_gridded(const char* routine, const BIN_STATE& s);
// Types whose records are moved as one block from the first variable on.
inline bool whole_record_type(int ftype) { return ftype >= IDDATA3 && ftype <= SMATRX3; }
// The file types with a native binary layout.
bool binary_type(int ftype);
// Closes a stream after a failure inside crtbin3()/opnbin3() and drops the
// state.
void abandon(const char* routine, std::unique_ptr<BIN_STATE>& state, Stream& stream);
bool allocate_state(const char* routine, std::unique_ptr<BIN_STATE>& state);

}  // namespace vanta::bin
