// Constants of the gridded file store: limits, file-type codes, open
// statuses and data types.
#pragma once

#include <string_view>

#include "vanta/foundation/values.hpp"

namespace vanta {

inline constexpr int MAXFILES3 = 200;   // slots of the open-file table
inline constexpr int MAXLAYS3 = 100;    // layers; MAXLAYS3 + 1 layer boundaries
inline constexpr int NAMLEN3 = 16;      // logical, variable, units, grid, program names
inline constexpr int MAXATTS3 = 20;     // extra attributes per variable (type-7 files)
inline constexpr int MAXLIST3 = 200;    // member entries of the file-list registry

// File types (FTYPE).
inline constexpr int KFEVNT3 = -3;
inline constexpr int DGRAPH3 = -2;
inline constexpr int CUSTOM3 = -1;
inline constexpr int DCTNRY3 = 0;
inline constexpr int GRDDED3 = 1;
inline constexpr int BNDARY3 = 2;
inline constexpr int IDDATA3 = 3;
inline constexpr int PROFIL3 = 4;
inline constexpr int GRNEST3 = 5;
inline constexpr int SMATRX3 = 6;
inline constexpr int TSRIES3 = 7;  // validated like GRDDED3; extra variable attributes
inline constexpr int PTRFLY3 = 8;

// Open statuses of open3().
inline constexpr int FSREAD3 = 1;   // read-only
inline constexpr int FSRDWR3 = 2;   // read/write, file must exist
inline constexpr int FSNEW3 = 3;    // new, file must not exist
inline constexpr int FSUNKN3 = 4;   // open if present, create if not
inline constexpr int FSCREA3 = 5;   // create, removing an existing file

// Data types (VTYPE); equal to the netCDF type codes.
inline constexpr int M3INT = 4;
inline constexpr int M3REAL = 5;
inline constexpr int M3DBLE = 6;

// Storage kinds held in NCID3 instead of a netCDF id.
inline constexpr int BUFFILE3 = -1;
inline constexpr int VIRFILE3 = -2;
inline constexpr int LSTFILE3 = -3;
inline constexpr int BINFILE3 = -4;

inline constexpr std::string_view ALLVAR3 = "ALL";

}  // namespace vanta
