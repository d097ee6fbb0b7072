// The calendar through the C API.
#include <algorithm>
#include <string>

#include "vanta/capi/internal/boundary.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/vanta.h"

using vanta::capi::guarded;
using vanta::capi::guarded_void;

extern "C" {

// With either pointer null there is nothing to advance, so the call returns unchanged.
void vanta_nextime(int* jdate, int* jtime, int tstep) {
  if (!jdate || !jtime) return;
  guarded_void("vanta_nextime", [&] { vanta::nextime(*jdate, *jtime, tstep); });
}

// An exception gives 0, the same result as two equal times.
int vanta_secsdiff(int adate, int atime, int zdate, int ztime) {
  return guarded("vanta_secsdiff", 0, [&] { return vanta::secsdiff(adate, atime, zdate, ztime); });
}

// cdate and ctime may each be null. Their current values are passed in, and they are written back
// only when a record (above 0) is found; an exception gives -1.
int vanta_currec(int jdate, int jtime, int sdate, int stime, int tstep, int* cdate, int* ctime) {
  return guarded("vanta_currec", -1, [&] {
    int date = cdate ? *cdate : 0, time = ctime ? *ctime : 0;
    const int record = vanta::currec(jdate, jtime, sdate, stime, tstep, date, time);
    if (record > 0) {
      if (cdate) *cdate = date;
      if (ctime) *ctime = time;
    }
    return record;
  });
}

// At most length characters are copied, with a NUL only when room is left. The full text length is
// returned so the caller can detect a cut; when length equals that size, no NUL is written.
int vanta_dt2str(int jdate, int jtime, char* buffer, size_t length) {
  return guarded("vanta_dt2str", 0, [&] {
    const std::string text = vanta::dt2str(jdate, jtime);
    if (buffer && length > 0) {
      const std::size_t n = std::min(length, text.size());
      text.copy(buffer, n);
      if (length > n) buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
  });
}

}  // extern "C"
