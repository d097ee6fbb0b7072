// The native binary layer's state: the byte layout's offsets, the stamps of
// new headers, and the object of one open binary file.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vanta/core/parms.hpp"
#include "vanta/foundation/internal/stream.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {

inline constexpr off_t BINHDR_SIZE = 19884;   // fixed header
inline constexpr off_t BINVAR_SIZE = 112;     // variable header, per variable
inline constexpr int BIN_BYTE_ORDER = 0x3020100;  // stored as the bytes 00 01 02 03

// Byte offsets of the fixed header's fields.
namespace binhdr {
inline constexpr int MXREC = 0, VERSION = 4, ORDER_MARK = 20;
inline constexpr int IWIDTH = 24, RWIDTH = 28, DWIDTH = 32;
inline constexpr int CDATE = 36, CTIME = 40, WDATE = 44, WTIME = 48;
inline constexpr int FTYPE = 52, GDTYP = 56, VGTYP = 60, NCOLS = 64, NROWS = 68, NLAYS = 72;
inline constexpr int NTHIK = 76, NVARS = 80, SDATE = 84, STIME = 88, TSTEP = 92;
inline constexpr int DOUBLES = 96, DOUBLE_SLOT = 28;  // P_ALP .. YCELL
inline constexpr int VGTOP = 348, LEVELS = 364, REAL_SLOT = 16;
inline constexpr int VTYPES = 1980, GDNAM = 10172, UPNAM = 10188, EXEC_ID = 10204;
inline constexpr int FDESC = 10284, UPDSC = 15084;
}  // namespace binhdr

// State of one open binary file.
struct BIN_STATE {
  off_t hdr_size = 0;    // H: fixed and variable header
  off_t rec_size = 0;    // R: one record
  off_t data_start = 0;  // offset in a record of the first variable's values
  std::vector<off_t> layer_bytes;  // per variable: bytes of one layer
  std::vector<off_t> var_offset;   // per variable: offset within a record
  int int_width = 4, real_width = 4, dble_width = 8;
  Stream stream;
  bool writable = false;  // opened for writing: a failed write there loses data
  int mode = 0;  // 1 after creation, 2 after any read or write
  int ftype = 0, ncols = 0, nrows = 0, nlays = 0, nthik = 0, nvars = 0;
  int nrecs = 0;  // records written, as in the header's first four bytes
  int hsize = 0;  // S: values of one layer of one variable
  std::vector<int> vtypes;
};

// What every new header is stamped with; zero until initbin3() runs.
struct BinaryStamps {
  std::string vanta_version = std::string(16, '\0');
  int run_date = 0;
  int run_time = 0;
  int byte_order = 0;
};

BinaryStamps& binary_stamps();

// A native binary file (NCID3 == BINFILE3): its state once the file is
// created or opened, which goes with the object.
class BinaryFile final : public StorageFile {
 public:
  using StorageFile::StorageFile;

  // The native-binary routines write their own lines.
  bool writes_own_lines() const override { return true; }
  Outcome open(const OpenRequest& request) override;
  Outcome create(const std::string& path, std::string_view pgname) override;
  Outcome abandon() override;
  Outcome describe(std::string_view fname) override;
  std::string access_line(const std::string& access) const override;
  // A record is read whole or one layer at a time.
  WindowReach window_reach() const override { return WindowReach::whole_layers; }
  Outcome read_flags(int vid, int record, int flag[2], const FlagRequest& request) override;
  Outcome read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) override;
  Outcome write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int size,
                       const void* buffer) override;
  Outcome write_flags(int vid, const int flag[2], int irec) override;
  Outcome sync() override;
  CloseResult close() override;

  std::unique_ptr<BIN_STATE> state;
  // xtrbin3()'s work buffer: kept between calls, grown for larger windows.
  std::vector<unsigned char> inbuf;
};

// The binary file of slot `fid`, or nullptr when the slot holds another
// kind (or nothing).
BinaryFile* binary_file(int fid);
// The same, a slot of another kind given a binary file's object first.
BinaryFile& binary_file_made(int fid);

// Value width in bytes by data type code 1..6.
inline constexpr std::array<int, 7> tsizes = {0, 1, 1, 2, 4, 4, 8};
// Open modes of opnbin3(): read-only, read/write.
inline constexpr std::array<const char*, 2> fmodes = {"r", "r+"};

}  // namespace vanta
