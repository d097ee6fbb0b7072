// The description record through the C API: the C struct field by field
// against FDESC3.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "vanta/capi/internal/boundary.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/vanta.h"

namespace vanta::capi {
namespace {

// Entry `i` of one of the record's vectors, which hold MXVARS3 entries
// unless a C++ caller resized them: read, an entry beyond the end is empty.
template <class T>
const T& item(const std::vector<T>& list, std::size_t i) {
  static const T none{};
  return i < list.size() ? list[i] : none;
}
template <class T>
T& item(std::vector<T>& list, std::size_t i) {
  return list[i];
}

// The numeric fields in both directions: `Copy` is called with each pair
// of (C field, C++ field) in the record's order.
template <class C, class Cpp, class Copy>
void numbers(C& c, Cpp& d, Copy copy) {
  copy(c.P_ALP, d.P_ALP);
  copy(c.P_BET, d.P_BET);
  copy(c.P_GAM, d.P_GAM);
  copy(c.XCENT, d.XCENT);
  copy(c.YCENT, d.YCENT);
  copy(c.XORIG, d.XORIG);
  copy(c.YORIG, d.YORIG);
  copy(c.XCELL, d.XCELL);
  copy(c.YCELL, d.YCELL);
  copy(c.FTYPE, d.FTYPE);
  copy(c.CDATE, d.CDATE);
  copy(c.CTIME, d.CTIME);
  copy(c.WDATE, d.WDATE);
  copy(c.WTIME, d.WTIME);
  copy(c.SDATE, d.SDATE);
  copy(c.STIME, d.STIME);
  copy(c.TSTEP, d.TSTEP);
  copy(c.MXREC, d.MXREC);
  copy(c.NVARS, d.NVARS);
  copy(c.NCOLS, d.NCOLS);
  copy(c.NROWS, d.NROWS);
  copy(c.NLAYS, d.NLAYS);
  copy(c.NTHIK, d.NTHIK);
  copy(c.GDTYP, d.GDTYP);
  copy(c.VGTYP, d.VGTYP);
  copy(c.VGTOP, d.VGTOP);
}

// The text fields in both directions: `Copy` is called with each (C field,
// its width, C++ field).
template <class C, class Cpp, class Copy>
void texts(C& c, Cpp& d, Copy copy) {
  copy(c.GDNAM, sizeof c.GDNAM, d.GDNAM);
  copy(c.UPNAM, sizeof c.UPNAM, d.UPNAM);
  copy(c.EXEC_ID, sizeof c.EXEC_ID, d.EXEC_ID);
  for (std::size_t i = 0; i < std::size(c.FDESC); ++i) {
    copy(c.FDESC[i], sizeof c.FDESC[i], d.FDESC[i]);
    copy(c.UPDSC[i], sizeof c.UPDSC[i], d.UPDSC[i]);
  }
  for (std::size_t v = 0; v < std::size(c.VNAME); ++v) {
    copy(c.VNAME[v], sizeof c.VNAME[v], item(d.VNAME, v));
    copy(c.UNITS[v], sizeof c.UNITS[v], item(d.UNITS, v));
    copy(c.VDESC[v], sizeof c.VDESC[v], item(d.VDESC, v));
  }
}

}  // namespace
}  // namespace vanta::capi

using vanta::capi::guarded;

extern "C" {

int vanta_get_fdesc3(struct vanta_fdesc3* desc) {
  return guarded("vanta_get_fdesc3", 0, [&] {
    if (!desc) return 0;
    const vanta::FileDescription& d = vanta::FDESC3;
    vanta::capi::numbers(*desc, d, [](auto& c, const auto& cpp) { c = cpp; });
    std::copy(d.VGLVLS.begin(), d.VGLVLS.end(), desc->VGLVLS);
    for (std::size_t v = 0; v < std::size(desc->VTYPE); ++v) desc->VTYPE[v] = vanta::capi::item(d.VTYPE, v);
    vanta::capi::texts(*desc, d, [](char* c, std::size_t width, const std::string& cpp) {
      vanta::capi::field_out(c, width, cpp);
    });
    return 1;
  });
}

int vanta_set_fdesc3(const struct vanta_fdesc3* desc) {
  return guarded("vanta_set_fdesc3", 0, [&] {
    if (!desc) return 0;
    // Built aside, so that a failure leaves the record as it was.
    vanta::FileDescription d;
    vanta::capi::numbers(*desc, d, [](const auto& c, auto& cpp) { cpp = c; });
    std::copy(std::begin(desc->VGLVLS), std::end(desc->VGLVLS), d.VGLVLS.begin());
    std::copy(std::begin(desc->VTYPE), std::end(desc->VTYPE), d.VTYPE.begin());
    vanta::capi::texts(*desc, d, [](const char* c, std::size_t width, std::string& cpp) {
      cpp.assign(c, width);
    });
    vanta::FDESC3 = std::move(d);
    return 1;
  });
}

}  // extern "C"
