// Grids and coordinate systems looked up by name in the grid-description
// file (logical name GRIDDESC).  The file is read completely on the first
// call that needs it and kept for the life of the process.
//
// File: a header line; a coordinate-system section of name lines and
// description lines (CTYPE P_ALP P_BET P_GAM XCENT YCENT) ended by a name
// that begins with a blank (' '); a grid section of name lines and
// description lines (coordinate-system name XORIG YORIG XCELL YCELL NCOLS
// NROWS NTHIK) ended the same way or by the end of the file.  Values are
// read free-format.
#pragma once

#include <string>
#include <string_view>

namespace vanta {

inline constexpr int MXCORDS = 32;   // coordinate systems the tables hold
inline constexpr int MXGRIDS = 256;  // grids the tables hold


// A grid's geometry and its coordinate system.  True when the grid was
// found (also when its coordinate system is missing: CTYPE is then -9999
// and the five parameters -9.999E36).  A grid whose NCOLS or NROWS is below
// 1, or whose NCOLS x NROWS cells are more than an int counts, is refused
// with a warning naming it: no buffer of a layer could hold it.
bool dscgrid(std::string_view gname, std::string& cname, int& ctype, double& p_alp, double& p_bet,
             double& p_gam, double& xcent, double& ycent, double& xorig, double& yorig, double& xcell,
             double& ycell, int& ncols, int& nrows, int& nthik);

// A coordinate system alone.  True when found.  The name field may be at
// most 16 characters long, whatever it holds.
bool dscoord(std::string_view cname, int& ctype, double& p_alp, double& p_bet, double& p_gam,
             double& xcent, double& ycent);


}  // namespace vanta
