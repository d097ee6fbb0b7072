// The native binary header's encoding: integers, texts and numbers in their
// fixed places.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vanta/storage/internal/binary_io.hpp"

namespace vanta::bin {


void put_int(unsigned char* at, int value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(u >> (8 * i));
}

int get_int(const unsigned char* at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<int>(u);
}

// A fixed-width text field: cut, or blank-padded when the value is shorter.
void put_text(unsigned char* at, const std::string& value, std::size_t width) {
  const std::size_t n = std::min(value.size(), width);
  std::memcpy(at, value.data(), n);
  std::memset(at + n, ' ', width - n);
}

std::string get_text(const unsigned char* at, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(at), width);
}

// A number as text in a slot, ended by a zero byte.  "%27.19e" always fits
// its 28-byte slot.  "%15.9e" of a negative real takes all 16 bytes of its
// slot: the zero byte is then left out rather than spilled into the next.
void put_number(unsigned char* at, const char* format, double value, std::size_t slot) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, format, value);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), slot);
  std::memcpy(at, text, n);
  if (n < slot) at[n] = 0;
}

// Reads a number text of at most `slot` bytes; false unless the slot holds a
// number and nothing else up to its zero byte.
bool get_number(const unsigned char* at, std::size_t slot, double& value) {
  char text[64] = {};
  std::memcpy(text, at, std::min(slot, sizeof text - 1));
  char* end = nullptr;
  value = std::strtod(text, &end);
  if (end == text) return false;
  for (; *end != '\0'; ++end)
    if (*end != ' ') return false;
  return true;
}

std::array<double, NDOUBLES> doubles_of(const FileDescription& d) {
  return {d.P_ALP, d.P_BET, d.P_GAM, d.XCENT, d.YCENT, d.XORIG, d.YORIG, d.XCELL, d.YCELL};
}

void set_doubles(FileSlot& s, const std::array<double, NDOUBLES>& v) {
  s.P_ALP = v[0];
  s.P_BET = v[1];
  s.P_GAM = v[2];
  s.XCENT = v[3];
  s.YCENT = v[4];
  s.XORIG = v[5];
  s.YORIG = v[6];
  s.XCELL = v[7];
  s.YCELL = v[8];
}

// The fixed header of a new file from the description record.
Bytes fixed_header(const FileDescription& d) {
  const BinaryStamps& b = binary_stamps();
  Bytes h(static_cast<std::size_t>(BINHDR_SIZE), 0);
  unsigned char* p = h.data();
  put_int(p + binhdr::MXREC, 0);
  std::memcpy(p + binhdr::VERSION, b.vanta_version.data(), std::min<std::size_t>(b.vanta_version.size(), 16));
  put_int(p + binhdr::ORDER_MARK, b.byte_order);
  put_int(p + binhdr::IWIDTH, 4);
  put_int(p + binhdr::RWIDTH, 4);
  put_int(p + binhdr::DWIDTH, 8);
  put_int(p + binhdr::CDATE, b.run_date);
  put_int(p + binhdr::CTIME, b.run_time);
  put_int(p + binhdr::WDATE, b.run_date);
  put_int(p + binhdr::WTIME, b.run_time);
  const std::pair<int, int> ints[] = {{binhdr::FTYPE, d.FTYPE}, {binhdr::GDTYP, d.GDTYP}, {binhdr::VGTYP, d.VGTYP},
                                      {binhdr::NCOLS, d.NCOLS}, {binhdr::NROWS, d.NROWS}, {binhdr::NLAYS, d.NLAYS},
                                      {binhdr::NTHIK, d.NTHIK}, {binhdr::NVARS, d.NVARS}, {binhdr::SDATE, d.SDATE},
                                      {binhdr::STIME, d.STIME}, {binhdr::TSTEP, d.TSTEP}};
  for (const auto& [at, value] : ints) put_int(p + at, value);
  const std::array<double, NDOUBLES> doubles = doubles_of(d);
  for (int k = 0; k < NDOUBLES; ++k)
    put_number(p + binhdr::DOUBLES + k * binhdr::DOUBLE_SLOT, "%27.19e", doubles[static_cast<std::size_t>(k)],
               binhdr::DOUBLE_SLOT);
  put_number(p + binhdr::VGTOP, "%15.9e", d.VGTOP, binhdr::REAL_SLOT);
  for (int k = 0; k <= d.NLAYS; ++k)
    put_number(p + binhdr::LEVELS + k * binhdr::REAL_SLOT, "%15.9e", d.VGLVLS[static_cast<std::size_t>(k)],
               binhdr::REAL_SLOT);
  for (int v = 0; v < d.NVARS; ++v) put_int(p + binhdr::VTYPES + 4 * v, d.VTYPE[static_cast<std::size_t>(v)]);
  put_text(p + binhdr::GDNAM, d.GDNAM, NAMLEN3);
  put_text(p + binhdr::UPNAM, d.UPNAM, NAMLEN3);
  put_text(p + binhdr::EXEC_ID, d.EXEC_ID, DESCLEN3);
  for (int i = 0; i < MAXDESC3; ++i) {
    put_text(p + binhdr::FDESC + i * DESCLEN3, d.FDESC[static_cast<std::size_t>(i)], DESCLEN3);
    put_text(p + binhdr::UPDSC + i * DESCLEN3, d.UPDSC[static_cast<std::size_t>(i)], DESCLEN3);
  }
  return h;
}

// One block of the variable header: a field of `width` bytes per variable.
Bytes variable_block(const std::vector<std::string>& fields, int nvars, std::size_t width) {
  Bytes block(static_cast<std::size_t>(nvars) * width);
  for (int v = 0; v < nvars; ++v)
    put_text(block.data() + static_cast<std::size_t>(v) * width, fields[static_cast<std::size_t>(v)], width);
  return block;
}


}  // namespace vanta::bin
