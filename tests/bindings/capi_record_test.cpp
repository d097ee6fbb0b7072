// The description record across the C API: every byte of the C record
// through the library's record and back, and the C++ record's texts of
// other widths padded or cut to the C fields.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "support/support.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/vanta.h"

namespace vanta::test {
namespace {

class CapiRecord : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  // The record is large: one of each, not on the stack.
  std::unique_ptr<vanta_fdesc3> in = std::make_unique<vanta_fdesc3>();
  std::unique_ptr<vanta_fdesc3> out = std::make_unique<vanta_fdesc3>();
};

TEST_F(CapiRecord, SetThenGetGivesBackEveryByte) {
  // Texts of any bytes (NULs and trailing blanks among them), numbers of
  // every field distinct.
  std::mt19937 random(28);
  auto* bytes = reinterpret_cast<unsigned char*>(in.get());
  const std::size_t texts = offsetof(vanta_fdesc3, GDNAM);
  for (std::size_t i = texts; i < sizeof(vanta_fdesc3); ++i) {
    const unsigned pick = random() % 8;
    bytes[i] = static_cast<unsigned char>(pick == 0 ? 0 : pick == 1 ? ' ' : 33 + random() % 94);
  }
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  for (double* d : {&in->P_ALP, &in->P_BET, &in->P_GAM, &in->XCENT, &in->YCENT, &in->XORIG, &in->YORIG,
                    &in->XCELL, &in->YCELL})
    *d = real(random);
  int n = 1;
  for (int* i : {&in->FTYPE, &in->CDATE, &in->CTIME, &in->WDATE, &in->WTIME, &in->SDATE, &in->STIME, &in->TSTEP,
                 &in->MXREC, &in->NVARS, &in->NCOLS, &in->NROWS, &in->NLAYS, &in->NTHIK, &in->GDTYP, &in->VGTYP})
    *i = n++ * 1001;
  in->VGTOP = 5000.5f;
  for (int k = 0; k <= VANTA_MAXLAYS3; ++k) in->VGLVLS[k] = 1.0f - 0.001f * k;
  for (int v = 0; v < VANTA_MXVARS3; ++v) in->VTYPE[v] = v % 3 + 4;

  ASSERT_EQ(vanta_set_fdesc3(in.get()), 1);
  EXPECT_EQ(FDESC3.VNAME[7], std::string(in->VNAME[7], 16));
  EXPECT_EQ(FDESC3.FDESC[59], std::string(in->FDESC[59], 80));
  std::memset(out.get(), 0xA5, sizeof(vanta_fdesc3));
  ASSERT_EQ(vanta_get_fdesc3(out.get()), 1);
  EXPECT_EQ(std::memcmp(in.get(), out.get(), sizeof(vanta_fdesc3)), 0);
}

TEST_F(CapiRecord, TextsOfOtherWidthsArePaddedOrCut) {
  FileDescription& d = FDESC3;
  d.GDNAM = "SHORT";
  d.UPNAM = "A_PROGRAM_NAME_OF_24_CHS";
  d.VNAME[0] = "O3";
  d.VDESC[1] = std::string(100, 'x');
  d.VNAME.resize(3);  // a C++ caller's shorter list: the rest are blank
  d.VTYPE.resize(3);
  d.VTYPE[2] = M3REAL;
  ASSERT_EQ(vanta_get_fdesc3(out.get()), 1);
  EXPECT_EQ(std::string(out->GDNAM, 16), "SHORT           ");
  EXPECT_EQ(std::string(out->UPNAM, 16), "A_PROGRAM_NAME_O");
  EXPECT_EQ(std::string(out->VNAME[0], 16), "O3              ");
  EXPECT_EQ(std::string(out->VDESC[1], 80), std::string(80, 'x'));
  EXPECT_EQ(std::string(out->VNAME[5], 16), std::string(16, ' '));
  EXPECT_EQ(out->VTYPE[2], M3REAL);
  EXPECT_EQ(out->VTYPE[3], 0);
  // The record as the process starts holds zero bytes: so does the copy.
  EXPECT_EQ(std::string(out->FDESC[0], 80), std::string(80, '\0'));
}

TEST_F(CapiRecord, NullRecordIsRefused) {
  EXPECT_EQ(vanta_get_fdesc3(nullptr), 0);
  EXPECT_EQ(vanta_set_fdesc3(nullptr), 0);
}

}  // namespace
}  // namespace vanta::test
