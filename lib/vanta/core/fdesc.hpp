// The file description record FDESC3: callers fill it before creating a file
// and receive it filled from desc3() after opening one.  One process-wide
// record, in a numeric part and a text part.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "vanta/core/parms.hpp"

namespace vanta {

struct FileDescription {
  // numeric part
  double P_ALP = 0, P_BET = 0, P_GAM = 0;
  double XCENT = 0, YCENT = 0;
  double XORIG = 0, YORIG = 0;
  double XCELL = 0, YCELL = 0;
  int FTYPE = 0;
  int CDATE = 0, CTIME = 0;
  int WDATE = 0, WTIME = 0;
  int SDATE = 0, STIME = 0;
  int TSTEP = 0;
  int MXREC = 0;
  int NVARS = 0;
  int NCOLS = 0, NROWS = 0, NLAYS = 0;
  int NTHIK = 0;
  int GDTYP = 0;
  int VGTYP = 0;
  float VGTOP = 0;
  std::array<float, MAXLAYS3 + 1> VGLVLS{};  // VGLVLS[k] is layer boundary k+1
  std::vector<int> VTYPE = std::vector<int>(MXVARS3, 0);

  // text part; every field keeps its fixed width (process start: zero bytes)
  std::string GDNAM = std::string(NAMLEN3, '\0');
  std::string UPNAM = std::string(NAMLEN3, '\0');
  std::string EXEC_ID = std::string(DESCLEN3, '\0');
  std::array<std::string, MAXDESC3> FDESC;
  std::array<std::string, MAXDESC3> UPDSC;
  std::vector<std::string> VNAME = std::vector<std::string>(MXVARS3, std::string(NAMLEN3, '\0'));
  std::vector<std::string> UNITS = std::vector<std::string>(MXVARS3, std::string(NAMLEN3, '\0'));
  std::vector<std::string> VDESC = std::vector<std::string>(MXVARS3, std::string(DESCLEN3, '\0'));

  FileDescription() {
    FDESC.fill(std::string(DESCLEN3, '\0'));
    UPDSC.fill(std::string(DESCLEN3, '\0'));
  }
};

// Extra attributes of the variables of type-7 files: per variable a count
// and up to MAXATTS3 (name, value) pairs.
struct ExtraAttributes {
  struct Variable {
    int count = 0;
    std::array<float, MAXATTS3> values{};
    std::array<std::string, MAXATTS3> names;
  };
  std::vector<Variable> vars = std::vector<Variable>(MXVARS3);
};

// The process-wide description record and extra-attribute tables.
extern FileDescription FDESC3;
extern ExtraAttributes FATTS3;

}  // namespace vanta
