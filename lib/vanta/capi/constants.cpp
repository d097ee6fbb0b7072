// The C API's constants are a copy of the C++ ones (a C header cannot take
// them from C++): these checks keep the two equal.
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "vanta/core/parms.hpp"
#include "vanta/foundation/values.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/vanta.h"

namespace vanta::capi {
namespace {

// Each mismatch stops the build, so a C caller can never pass a constant that means something else
// to the C++ side.
static_assert(VANTA_MXVARS3 == MXVARS3 && VANTA_MAXFILES3 == MAXFILES3 && VANTA_MAXLAYS3 == MAXLAYS3 &&
              VANTA_MAXDESC3 == MAXDESC3 && VANTA_DESCLEN3 == DESCLEN3 && VANTA_NAMLEN3 == NAMLEN3 &&
              VANTA_MAXATTS3 == MAXATTS3);
static_assert(VANTA_NOVALUE3 == NOVALUE3 && VANTA_BADVALUE3 == BADVALUE3);
// The comparison is of the texts, not the pointers; string_view makes it possible at compile time.
static_assert(std::string_view(VANTA_QMARK3) == QMARK3 && std::string_view(VANTA_ALLVAR3) == ALLVAR3);
static_assert(VANTA_KFEVNT3 == KFEVNT3 && VANTA_DGRAPH3 == DGRAPH3 && VANTA_CUSTOM3 == CUSTOM3 &&
              VANTA_DCTNRY3 == DCTNRY3 && VANTA_GRDDED3 == GRDDED3 && VANTA_BNDARY3 == BNDARY3 &&
              VANTA_IDDATA3 == IDDATA3 && VANTA_PROFIL3 == PROFIL3 && VANTA_GRNEST3 == GRNEST3 &&
              VANTA_SMATRX3 == SMATRX3 && VANTA_TSRIES3 == TSRIES3 && VANTA_PTRFLY3 == PTRFLY3);
static_assert(VANTA_FSREAD3 == FSREAD3 && VANTA_FSRDWR3 == FSRDWR3 && VANTA_FSNEW3 == FSNEW3 &&
              VANTA_FSUNKN3 == FSUNKN3 && VANTA_FSCREA3 == FSCREA3);
static_assert(VANTA_M3INT == M3INT && VANTA_M3REAL == M3REAL && VANTA_M3DBLE == M3DBLE);
static_assert(VANTA_ENGINE_NPARMS == ENGINE_NPARMS);

// The record's C arrays have the C++ record's sizes.
template <class Array, unsigned Dimension = 0>
constexpr std::size_t extent = std::extent_v<Array, Dimension>;
using R = vanta_fdesc3;
// VGLVLS holds one entry more than the most layers, since a file of n layers fills levels 0 to n.
static_assert(extent<decltype(R::VGLVLS)> == MAXLAYS3 + 1 && extent<decltype(R::VTYPE)> == MXVARS3);
// The text arrays are checked in both dimensions, count and width. Each width is exactly the
// library's field width, leaving no room for a NUL, as fixed-width fields require.
static_assert(extent<decltype(R::FDESC)> == MAXDESC3 && extent<decltype(R::FDESC), 1> == DESCLEN3);
static_assert(extent<decltype(R::UPDSC)> == MAXDESC3 && extent<decltype(R::UPDSC), 1> == DESCLEN3);
static_assert(extent<decltype(R::VNAME)> == MXVARS3 && extent<decltype(R::VNAME), 1> == NAMLEN3);
static_assert(extent<decltype(R::UNITS)> == MXVARS3 && extent<decltype(R::UNITS), 1> == NAMLEN3);
static_assert(extent<decltype(R::VDESC)> == MXVARS3 && extent<decltype(R::VDESC), 1> == DESCLEN3);
static_assert(extent<decltype(R::GDNAM)> == NAMLEN3 && extent<decltype(R::UPNAM)> == NAMLEN3 &&
              extent<decltype(R::EXEC_ID)> == DESCLEN3);

}  // namespace
}  // namespace vanta::capi
