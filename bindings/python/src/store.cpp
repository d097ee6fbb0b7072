// The gridded file store: opening, describing, reading and writing.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "module.hpp"
#include "vanta/vanta.h"

namespace vanta_python {
namespace {

// The description record as a dict of its fields under their own names:
// texts as they stand (blank-padded), arrays cut to the counts in use.
py::dict record_dict(const vanta_fdesc3& d) {
  py::dict r;
  for (const auto& [name, value] : {std::pair{"P_ALP", d.P_ALP}, {"P_BET", d.P_BET}, {"P_GAM", d.P_GAM},
                                    {"XCENT", d.XCENT}, {"YCENT", d.YCENT}, {"XORIG", d.XORIG},
                                    {"YORIG", d.YORIG}, {"XCELL", d.XCELL}, {"YCELL", d.YCELL}})
    r[name] = value;
  for (const auto& [name, value] :
       {std::pair{"FTYPE", d.FTYPE}, {"CDATE", d.CDATE}, {"CTIME", d.CTIME}, {"WDATE", d.WDATE},
        {"WTIME", d.WTIME}, {"SDATE", d.SDATE}, {"STIME", d.STIME}, {"TSTEP", d.TSTEP}, {"MXREC", d.MXREC},
        {"NVARS", d.NVARS}, {"NCOLS", d.NCOLS}, {"NROWS", d.NROWS}, {"NLAYS", d.NLAYS}, {"NTHIK", d.NTHIK},
        {"GDTYP", d.GDTYP}, {"VGTYP", d.VGTYP}})
    r[name] = value;
  r["VGTOP"] = d.VGTOP;
  // The counts come from the record itself, so clamping keeps the loops inside the arrays even
  // when NLAYS or NVARS is negative or too large.
  const int nlays = std::clamp(d.NLAYS, 0, VANTA_MAXLAYS3);
  const int nvars = std::clamp(d.NVARS, 0, VANTA_MXVARS3);
  py::list levels, types, names, units, descriptions, fdesc, updsc;
  // Layer boundaries are one more than the layers: NLAYS 3 gives 4 levels.
  for (int k = 0; k <= nlays; ++k) levels.append(d.VGLVLS[k]);
  for (int v = 0; v < nvars; ++v) {
    types.append(d.VTYPE[v]);
    names.append(field(d.VNAME[v], VANTA_NAMLEN3));
    units.append(field(d.UNITS[v], VANTA_NAMLEN3));
    descriptions.append(field(d.VDESC[v], VANTA_DESCLEN3));
  }
  // FDESC and UPDSC always give all VANTA_MAXDESC3 lines, blank ones included, unlike the
  // per-variable lists, which are cut to NVARS.
  for (int i = 0; i < VANTA_MAXDESC3; ++i) {
    fdesc.append(field(d.FDESC[i], VANTA_DESCLEN3));
    updsc.append(field(d.UPDSC[i], VANTA_DESCLEN3));
  }
  r["VGLVLS"] = levels;
  r["VTYPE"] = types;
  r["VNAME"] = names;
  r["UNITS"] = units;
  r["VDESC"] = descriptions;
  r["FDESC"] = fdesc;
  r["UPDSC"] = updsc;
  r["GDNAM"] = field(d.GDNAM, VANTA_NAMLEN3);
  r["UPNAM"] = field(d.UPNAM, VANTA_NAMLEN3);
  r["EXEC_ID"] = field(d.EXEC_ID, VANTA_DESCLEN3);
  return r;
}

// A text into a fixed field: cut, or blank-padded.
void field_in(char* out, std::size_t width, const std::string& text) {
  // With width 16, "O3" copies 2 bytes and 14 blanks, and a text longer than 16 loses its tail; no
  // NUL is written.
  const std::size_t n = std::min(width, text.size());
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', width - n);
}

template <class T>
T get(const py::dict& d, const char* key, T otherwise) {
  // A missing key gives the default; a key that is present but holds the wrong type raises
  // pybind11's cast error.
  return d.contains(key) ? d[key].cast<T>() : otherwise;
}

template <class T, std::size_t N>
void fill(T (&out)[N], const py::dict& d, const char* key) {
  // A missing key leaves the array as it is, zero after set_record's memset; a shorter list fills
  // only its front.
  if (!d.contains(key)) return;
  const py::list values = d[key];
  if (values.size() > N) throw py::value_error(std::string(key) + ": more values than the record holds");
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = values[i].cast<T>();
}

template <std::size_t N, std::size_t W>
void fill_texts(char (&out)[N][W], const py::dict& d, const char* key) {
  // Every field is blanked first, so a missing key or a short list leaves blanks instead of zero
  // bytes.
  for (std::size_t i = 0; i < N; ++i) field_in(out[i], W, "");
  if (!d.contains(key)) return;
  const py::list values = d[key];
  if (values.size() > N) throw py::value_error(std::string(key) + ": more lines than the record holds");
  for (std::size_t i = 0; i < values.size(); ++i) field_in(out[i], W, values[i].cast<std::string>());
}

// Makes a dict in the form record_dict() gives the library's description
// record; a field the dict lacks is 0 (texts: blanks).
bool set_record(const py::dict& d) {
  // The record is held on the heap because it is large.
  auto record = std::make_unique<vanta_fdesc3>();
  vanta_fdesc3& r = *record;
  // Zeroing first makes every field not set below, padding included, 0.
  std::memset(&r, 0, sizeof r);
  r.P_ALP = get(d, "P_ALP", 0.0);
  r.P_BET = get(d, "P_BET", 0.0);
  r.P_GAM = get(d, "P_GAM", 0.0);
  r.XCENT = get(d, "XCENT", 0.0);
  r.YCENT = get(d, "YCENT", 0.0);
  r.XORIG = get(d, "XORIG", 0.0);
  r.YORIG = get(d, "YORIG", 0.0);
  r.XCELL = get(d, "XCELL", 0.0);
  r.YCELL = get(d, "YCELL", 0.0);
  // A missing FTYPE means a gridded file, not type 0.
  r.FTYPE = get(d, "FTYPE", VANTA_GRDDED3);
  r.CDATE = get(d, "CDATE", 0);
  r.CTIME = get(d, "CTIME", 0);
  r.WDATE = get(d, "WDATE", 0);
  r.WTIME = get(d, "WTIME", 0);
  r.SDATE = get(d, "SDATE", 0);
  r.STIME = get(d, "STIME", 0);
  r.TSTEP = get(d, "TSTEP", 0);
  r.MXREC = get(d, "MXREC", 0);
  r.NVARS = get(d, "NVARS", 0);
  r.NCOLS = get(d, "NCOLS", 0);
  r.NROWS = get(d, "NROWS", 0);
  r.NLAYS = get(d, "NLAYS", 0);
  r.NTHIK = get(d, "NTHIK", 0);
  r.GDTYP = get(d, "GDTYP", 0);
  r.VGTYP = get(d, "VGTYP", 0);
  r.VGTOP = get(d, "VGTOP", 0.0f);
  fill(r.VGLVLS, d, "VGLVLS");
  fill(r.VTYPE, d, "VTYPE");
  // The explicit std::string keeps the "" default from being deduced as const char*.
  field_in(r.GDNAM, VANTA_NAMLEN3, get<std::string>(d, "GDNAM", ""));
  field_in(r.UPNAM, VANTA_NAMLEN3, get<std::string>(d, "UPNAM", ""));
  field_in(r.EXEC_ID, VANTA_DESCLEN3, get<std::string>(d, "EXEC_ID", ""));
  fill_texts(r.FDESC, d, "FDESC");
  fill_texts(r.UPDSC, d, "UPDSC");
  fill_texts(r.VNAME, d, "VNAME");
  fill_texts(r.UNITS, d, "UNITS");
  fill_texts(r.VDESC, d, "VDESC");
  // The record reaches the library only after every field has converted, so a value or cast error
  // raised above leaves the library's record as it was.
  return unlocked([&] { return vanta_set_fdesc3(&r) == 1; });
}

// The buffer of an array the library writes into: C-contiguous, writable,
// `count` values of `itemsize` bytes.
void* out_buffer(py::array& a, std::size_t count, std::size_t itemsize) {
  if (!(a.flags() & py::array::c_style) || !a.writeable())
    throw py::value_error("the output array must be C-contiguous and writable");
  // Only the element count and the byte width are compared, so an array of any dtype with the same
  // item size passes.
  if (static_cast<std::size_t>(a.size()) != count || static_cast<std::size_t>(a.itemsize()) != itemsize)
    throw py::value_error("the output array has the wrong size or type");
  return a.mutable_data();
}

}  // namespace

void bind_store(py::module_& m) {
  m.def(
      "open3", [](const std::string& name, int status, const std::string& program) {
        return unlocked([&] { return vanta_open3(name.c_str(), status, program.c_str()) == 1; });
      },
      py::arg("name"), py::arg("status"), py::arg("program"));
  // Each wrapper returns True only when the library's call returns 1.
  m.def("close3", [](const std::string& name) { return unlocked([&] { return vanta_close3(name.c_str()) == 1; }); });
  m.def("sync3", [](const std::string& name) { return unlocked([&] { return vanta_sync3(name.c_str()) == 1; }); });
  m.def(
      "desc3",
      [](const std::string& name) -> py::object {
        auto record = std::make_unique<vanta_fdesc3>();
        // desc3 and get_fdesc3 run under one hold of the lock, so no other call in this process
        // can overwrite the description record between them.
        const bool ok = unlocked([&] { return vanta_desc3(name.c_str()) == 1 && vanta_get_fdesc3(record.get()) == 1; });
        if (!ok) return py::none();
        return record_dict(*record);
      },
      "The description of the open file as a dict of the record's fields, or None.");
  m.def("set_fdesc3", &set_record, "Makes the dict the library's description record for a new file.");
  m.def(
      "interpx",
      [](const std::string& name, const std::string& vname, int col0, int col1, int row0, int row1, int lay0,
         int lay1, int jdate, int jtime, py::array out) {
        // The count and item size are taken from out itself, so out_buffer checks only layout and
        // writability here.
        const std::size_t count = static_cast<std::size_t>(out.size());
        void* buffer = out_buffer(out, count, static_cast<std::size_t>(out.itemsize()));
        return unlocked([&] {
          // The library receives "vanta.py" as the program name.
          return vanta_interpx(name.c_str(), vname.c_str(), "vanta.py", col0, col1, row0, row1, lay0, lay1, jdate,
                               jtime, buffer) == 1;
        });
      },
      "Reads a window of a variable at jdate:jtime, interpolated in time, into out.");
  m.def(
      "read3",
      [](const std::string& name, const std::string& vname, int jdate, int jtime, int nsteps, py::array out) {
        void* buffer = out_buffer(out, static_cast<std::size_t>(out.size()), static_cast<std::size_t>(out.itemsize()));
        return unlocked([&] {
          return vanta_read3(name.c_str(), vname.c_str(), "vanta.py", jdate, jtime, nsteps, buffer) == 1;
        });
      },
      "Reads nsteps steps of a variable from jdate:jtime on, as the file holds them, into out.");
  m.def(
      "write3",
      [](const std::string& name, const std::string& vname, int jdate, int jtime, py::array values) {
        // Writability is not required, since this call only reads the array.
        if (!(values.flags() & py::array::c_style)) throw py::value_error("the array must be C-contiguous");
        const void* buffer = values.data();
        return unlocked([&] { return vanta_write3(name.c_str(), vname.c_str(), jdate, jtime, buffer) == 1; });
      },
      "Writes the step jdate:jtime of a variable (or ALL) from the array.");
}

}  // namespace vanta_python
