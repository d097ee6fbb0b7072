// The gridded file store through the C API.
#include "vanta/capi/internal/boundary.hpp"
#include "vanta/core/table.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"
#include "vanta/store/report.hpp"
#include "vanta/store/write.hpp"
#include "vanta/vanta.h"

using vanta::capi::guarded;
using vanta::capi::text_in;

extern "C" {

// Each entry here passes its C strings through text_in, calls the matching vanta routine and maps
// its true or false to 1 or 0; guarded receives the entry's C name and 0, the same value a false
// result gives.
int vanta_open3(const char* fname, int fstatus, const char* pgname) {
  return guarded("vanta_open3", 0, [&] { return vanta::open3(text_in(fname), fstatus, text_in(pgname)) ? 1 : 0; });
}

int vanta_desc3(const char* fname) {
  return guarded("vanta_desc3", 0, [&] { return vanta::desc3(text_in(fname)) ? 1 : 0; });
}

int vanta_close3(const char* fname) {
  return guarded("vanta_close3", 0, [&] { return vanta::close3(text_in(fname)) ? 1 : 0; });
}

int vanta_sync3(const char* fname) {
  return guarded("vanta_sync3", 0, [&] {
    // Unlike the other entries, the open check is made here: name2fid gives slot numbers from 1
    // up, so a result below 1 means no file is open under that logical name and syncfid is never
    // reached.
    const int fid = vanta::name2fid(text_in(fname));
    if (fid < 1) {
      vanta::m3warn("SYNC3", 0, 0, "File " + vanta::quoted(text_in(fname)) + " not currently open");
      return 0;
    }
    return vanta::syncfid(fid) ? 1 : 0;
  });
}

// The buffer is untyped and forwarded as is; how many values are taken from it is left to
// vanta::write3.
int vanta_write3(const char* fname, const char* vname, int jdate, int jtime, const void* buffer) {
  return guarded("vanta_write3", 0,
                 [&] { return vanta::write3(text_in(fname), text_in(vname), jdate, jtime, buffer) ? 1 : 0; });
}

// The window's column, row and layer bounds are forwarded unchanged, in that order, after the date
// and time.
int vanta_write3_window(const char* fname, const char* vname, int jdate, int jtime, int col0, int col1, int row0,
                        int row1, int lay0, int lay1, const void* buffer) {
  return guarded("vanta_write3_window", 0, [&] {
    return vanta::write3_window(text_in(fname), text_in(vname), jdate, jtime, col0, col1, row0, row1, lay0, lay1,
                                buffer)
               ? 1
               : 0;
  });
}

int vanta_interp3(const char* fname, const char* vname, const char* caller, int jdate, int jtime, int bsize,
                  void* buffer) {
  return guarded("vanta_interp3", 0, [&] {
    return vanta::interp3(text_in(fname), text_in(vname), text_in(caller), jdate, jtime, bsize, buffer) ? 1 : 0;
  });
}

// Unlike vanta_write3_window, this call takes the window bounds before the date and time.
int vanta_interpx(const char* fname, const char* vname, const char* caller, int col0, int col1, int row0,
                  int row1, int lay0, int lay1, int jdate, int jtime, void* buffer) {
  return guarded("vanta_interpx", 0, [&] {
    return vanta::interpx(text_in(fname), text_in(vname), text_in(caller), col0, col1, row0, row1, lay0, lay1,
                          jdate, jtime, buffer)
               ? 1
               : 0;
  });
}

// nsteps and the buffer are forwarded unchanged to vanta::read3.
int vanta_read3(const char* fname, const char* vname, const char* caller, int jdate, int jtime, int nsteps,
                void* buffer) {
  return guarded("vanta_read3", 0, [&] {
    return vanta::read3(text_in(fname), text_in(vname), text_in(caller), jdate, jtime, nsteps, buffer) ? 1 : 0;
  });
}

}  // extern "C"
