// The grid-description file as read: its coordinate systems and grids.
#pragma once

#include <array>
#include <string>

#include "vanta/geo/griddesc.hpp"

namespace vanta {

struct GridDescTables {
  int NCORDS = 0;
  std::array<std::string, MXCORDS> CNAMES;  // 16 characters each
  std::array<int, MXCORDS> CTYPES{};
  std::array<double, MXCORDS> P_ALPS{}, P_BETS{}, P_GAMS{}, XCENTS{}, YCENTS{};
  int NGRIDS = 0;
  std::array<std::string, MXGRIDS> GNAMES;  // 16 characters each
  std::array<std::string, MXGRIDS> CORDSS;
  std::array<double, MXGRIDS> XORIGS{}, YORIGS{}, XCELLS{}, YCELLS{};
  std::array<int, MXGRIDS> NCOLSS{}, NROWSS{}, NTHIKS{};
  bool FIRSTIME = true;  // true until the file has been read completely
};

GridDescTables& griddesc_tables();

}  // namespace vanta
