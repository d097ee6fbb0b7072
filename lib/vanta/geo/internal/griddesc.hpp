// The grid-description file as read: its coordinate systems and grids.
#pragma once

#include <array>
#include <string>

#include "vanta/geo/griddesc.hpp"

namespace vanta {

// The file's contents: coordinate systems and grids, by position.
struct GridDescTables {
  int NCORDS = 0;                           // coordinate systems read
  std::array<std::string, MXCORDS> CNAMES;  // 16 characters each
  std::array<int, MXCORDS> CTYPES{};        // their type codes (GDTYP)
  std::array<double, MXCORDS> P_ALPS{}, P_BETS{}, P_GAMS{}, XCENTS{}, YCENTS{};  // their parameters
  int NGRIDS = 0;                           // grids read
  std::array<std::string, MXGRIDS> GNAMES;  // 16 characters each
  std::array<std::string, MXGRIDS> CORDSS;  // each grid's coordinate-system name
  std::array<double, MXGRIDS> XORIGS{}, YORIGS{}, XCELLS{}, YCELLS{};  // each grid's origin and cell size
  std::array<int, MXGRIDS> NCOLSS{}, NROWSS{}, NTHIKS{};               // its columns, rows, boundary thickness
  bool FIRSTIME = true;  // true until the file has been read completely
};

// The process-wide tables (read on first use by dscgrid() and dscoord()).
GridDescTables& griddesc_tables();

}  // namespace vanta
