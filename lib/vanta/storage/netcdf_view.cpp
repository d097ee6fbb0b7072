// A netCDF file's header read through netCDF for a kind whose values go
// through another library.
#include <netcdf.h>

#include <string>

#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/storage/internal/netcdf.hpp"

namespace vanta {

// Points the slot's NCID3 at this view's own netCDF id while `call` runs, so NetcdfFile methods
// that read NCID3 use it, then puts back the slot's former value.
template <class Call>
auto HeaderView::as_netcdf(Call&& call) {
  FileSlot& slot = file_.slot();
  const int marker = slot.NCID3;
  slot.NCID3 = ncid_;
  auto result = call(file_);
  slot.NCID3 = marker;
  return result;
}

// Closes only an id that open() obtained.
HeaderView::~HeaderView() {
  if (ncid_ >= 0) nc::call("nc_close", [&] { return nc_close(ncid_); });
}

// Opens a temporary NetcdfFile read-only to fill the slot's header fields. On success it closes
// that file again through abandon(). NCID3 is restored afterwards because both open() and
// abandon() overwrite it.
Outcome HeaderView::read_header(int fid, const OpenRequest& request) {
  OpenRequest read_only = request;
  read_only.mode = 0;
  NetcdfFile file(fid);
  const int marker = file.slot().NCID3;
  Outcome read = file.open(read_only);
  if (read.ok()) read.note(file.abandon());
  file.slot().NCID3 = marker;
  return read;
}

// A second call does nothing while an id is held. A failed open leaves ncid_ at -1, so the
// destructor closes nothing.
Outcome HeaderView::open(const std::string& path) {
  if (ncid_ >= 0) return {};
  const FileSlot& slot = file_.slot();
  const int status = nc::call("nc_open", [&] { return nc_open(path.c_str(), NC_NOWRITE, &ncid_); });
  if (status == NC_NOERR) return {};
  ncid_ = -1;
  return Outcome(data_library_failure("Error opening file at path-name:", status, slot.LNAME3)).add(message({path}));
}

Outcome HeaderView::describe(std::string_view fname) {
  return as_netcdf([&](NetcdfFile& f) { return f.describe(fname); });
}

Outcome HeaderView::exec_id(std::string& text) {
  return as_netcdf([&](NetcdfFile& f) { return f.exec_id(text); });
}

VerticalGrid HeaderView::vertical_grid(bool with_top) {
  return as_netcdf([&](NetcdfFile& f) { return f.vertical_grid(with_top); });
}

}  // namespace vanta
