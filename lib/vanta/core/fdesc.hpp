// The file description record FDESC3: callers fill it before creating a file
// and receive it filled from desc3() after opening one.  One process-wide
// record, in a numeric part and a text part.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "vanta/core/parms.hpp"

namespace vanta {

// The description of one file, under the file's netCDF attribute names.
struct FileDescription {
  // numeric part
  double P_ALP = 0, P_BET = 0, P_GAM = 0;  // map projection parameters
  double XCENT = 0, YCENT = 0;             // longitude and latitude of the projection centre
  double XORIG = 0, YORIG = 0;             // grid origin (lower-left corner), projection units
  double XCELL = 0, YCELL = 0;             // cell size
  int FTYPE = 0;                           // file type (GRDDED3 ...)
  int CDATE = 0, CTIME = 0;                // creation date YYYYDDD and time HHMMSS
  int WDATE = 0, WTIME = 0;                // date and time of the last write
  int SDATE = 0, STIME = 0;                // date and time of the first time step
  int TSTEP = 0;                           // time step HHMMSS; 0: time-independent
  int MXREC = 0;                           // time-step records in the file
  int NVARS = 0;                           // variables (at most MXVARS3)
  int NCOLS = 0, NROWS = 0, NLAYS = 0;     // grid columns, rows, layers
  int NTHIK = 0;                           // boundary thickness in cells
  int GDTYP = 0;                           // horizontal coordinate system (2 Lambert ...)
  int VGTYP = 0;                           // vertical coordinate type
  float VGTOP = 0;                         // model top
  std::array<float, MAXLAYS3 + 1> VGLVLS{};  // VGLVLS[k] is layer boundary k+1
  std::vector<int> VTYPE = std::vector<int>(MXVARS3, 0);  // data type per variable (M3INT ...)

  // text part; every field keeps its fixed width (process start: zero bytes)
  std::string GDNAM = std::string(NAMLEN3, '\0');    // grid name
  std::string UPNAM = std::string(NAMLEN3, '\0');    // program that last updated the file
  std::string EXEC_ID = std::string(DESCLEN3, '\0');  // execution id
  std::array<std::string, MAXDESC3> FDESC;           // file description lines
  std::array<std::string, MAXDESC3> UPDSC;           // update description lines
  std::vector<std::string> VNAME = std::vector<std::string>(MXVARS3, std::string(NAMLEN3, '\0'));   // names
  std::vector<std::string> UNITS = std::vector<std::string>(MXVARS3, std::string(NAMLEN3, '\0'));   // units
  std::vector<std::string> VDESC = std::vector<std::string>(MXVARS3, std::string(DESCLEN3, '\0'));  // descriptions

  // A record of zero bytes and zeros, as at process start.
  FileDescription() {
    FDESC.fill(std::string(DESCLEN3, '\0'));
    UPDSC.fill(std::string(DESCLEN3, '\0'));
  }
};

// Extra attributes of the variables of type-7 files: per variable a count
// and up to MAXATTS3 (name, value) pairs.
struct ExtraAttributes {
  // The extra attributes of one variable.
  struct Variable {
    int count = 0;                            // attributes in use
    std::array<float, MAXATTS3> values{};     // their values
    std::array<std::string, MAXATTS3> names;  // their names
  };
  std::vector<Variable> vars = std::vector<Variable>(MXVARS3);  // per variable
};

// The process-wide description record and extra-attribute tables.
extern FileDescription FDESC3;
extern ExtraAttributes FATTS3;

}  // namespace vanta
