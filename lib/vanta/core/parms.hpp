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
inline constexpr int KFEVNT3 = -3;  // events
inline constexpr int DGRAPH3 = -2;  // graph
inline constexpr int CUSTOM3 = -1;  // custom layout
inline constexpr int DCTNRY3 = 0;   // dictionary of file descriptions
inline constexpr int GRDDED3 = 1;   // gridded: NCOLS x NROWS x NLAYS values
inline constexpr int BNDARY3 = 2;   // boundary ring of thickness NTHIK
inline constexpr int IDDATA3 = 3;   // identified sites
inline constexpr int PROFIL3 = 4;   // vertical profiles
inline constexpr int GRNEST3 = 5;   // nested grids
inline constexpr int SMATRX3 = 6;   // sparse matrix
inline constexpr int TSRIES3 = 7;   // validated like GRDDED3; extra variable attributes
inline constexpr int PTRFLY3 = 8;   // flight track (AIR_LON, AIR_LAT)

// Open statuses of open3().
inline constexpr int FSREAD3 = 1;   // read-only
inline constexpr int FSRDWR3 = 2;   // read/write, file must exist
inline constexpr int FSNEW3 = 3;    // new, file must not exist
inline constexpr int FSUNKN3 = 4;   // open if present, create if not
inline constexpr int FSCREA3 = 5;   // create, removing an existing file

// Data types (VTYPE); equal to the netCDF type codes.
inline constexpr int M3INT = 4;   // 32-bit integers
inline constexpr int M3REAL = 5;  // 32-bit reals
inline constexpr int M3DBLE = 6;  // 64-bit reals

// Storage kinds held in NCID3 instead of a netCDF id.
inline constexpr int BUFFILE3 = -1;  // in-memory buffered file
inline constexpr int VIRFILE3 = -2;  // virtual file (refused)
inline constexpr int LSTFILE3 = -3;  // file-list sequence
inline constexpr int BINFILE3 = -4;  // native binary file
inline constexpr int MPIFILE3 = -5;  // netCDF file shared by the processes of a parallel run

// The variable name that stands for every variable of a file.
inline constexpr std::string_view ALLVAR3 = "ALL";

}  // namespace vanta
