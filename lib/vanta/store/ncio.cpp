/*
 * Implements the netCDF seam. One function-local SeamState holds the transfer counters and the
 * injected failures, keyed by routine name. fail_next arms an entry and replaces any earlier one
 * for that name. injected_status, which call() consults before each real netCDF call, lets `after`
 * calls through and then returns the armed status for the next `times` calls. Macros stamp out the
 * get/put overloads, which bump their counters and forward to the typed nc_*_vara routine.
 * get_att_text reads a text attribute into a fixed-width field.
 */
#include "vanta/store/ncio.hpp"

#include <map>
#include <vector>

namespace vanta::nc {
namespace {

struct Failure {
  int status = 0;
  int times = 0;
  int after = 0;  // calls still let through before the failures
};

struct SeamState {
  Counters counters;
  // std::less<> lets find() take a string_view without building a std::string.
  std::map<std::string, Failure, std::less<>> failures;
};

SeamState& seam() {
  static SeamState state;
  return state;
}

}  // namespace

Counters& counters() { return seam().counters; }

void fail_next(std::string_view operation, int status, int times, int after) {
  seam().failures[std::string(operation)] = Failure{status, times, after};
}

void clear_failures() { seam().failures.clear(); }

namespace detail {
int injected_status(std::string_view operation) {
  auto& failures = seam().failures;
  // With nothing armed, each call returns at once without a lookup.
  if (failures.empty()) return 0;
  auto it = failures.find(operation);
  if (it == failures.end() || it->second.times <= 0) return 0;
  // Example: with after=2 and times=1, the next two calls go through and the third fails; from
  // then on times is 0 and every call goes through.
  if (it->second.after > 0) {
    --it->second.after;
    return 0;
  }
  --it->second.times;
  return it->second.status;
}
}  // namespace detail

// records_read adds count[0], the outermost extent, which for time-stepped variables is the number
// of steps read.
#define VANTA_NC_GET(TYPE, FN)                                                                        \
  int get_vara(int ncid, int varid, const std::size_t* start, const std::size_t* count, TYPE* out) { \
    ++counters().data_reads;                                                                          \
    counters().records_read += static_cast<long>(count[0]);                                           \
    return call(#FN, [&] { return FN(ncid, varid, start, count, out); });                             \
  }
#define VANTA_NC_PUT(TYPE, FN)                                                                              \
  int put_vara(int ncid, int varid, const std::size_t* start, const std::size_t* count, const TYPE* in) { \
    ++counters().data_writes;                                                                               \
    return call(#FN, [&] { return FN(ncid, varid, start, count, in); });                                    \
  }

VANTA_NC_GET(int, nc_get_vara_int)
VANTA_NC_GET(float, nc_get_vara_float)
VANTA_NC_GET(double, nc_get_vara_double)
VANTA_NC_PUT(int, nc_put_vara_int)
VANTA_NC_PUT(float, nc_put_vara_float)
VANTA_NC_PUT(double, nc_put_vara_double)

int get_flags(int ncid, int varid, const std::size_t* start, const std::size_t* count, int* out) {
  // Flag reads share nc_get_vara_int's failure entry but are counted in flag_reads, not
  // data_reads.
  ++counters().flag_reads;
  return call("nc_get_vara_int", [&] { return nc_get_vara_int(ncid, varid, start, count, out); });
}

#undef VANTA_NC_GET
#undef VANTA_NC_PUT

int get_att_text(int ncid, int varid, const char* name, std::string& field, std::size_t width) {
  std::size_t length = 0;
  int status = call("nc_inq_attlen", [&] { return nc_inq_attlen(ncid, varid, name, &length); });
  if (status != NC_NOERR) return status;
  // The buffer holds length+1 zeroed characters, so even an empty attribute yields a valid buffer.
  std::vector<char> text(length + 1, '\0');
  status = call("nc_get_att_text", [&] { return nc_get_att_text(ncid, varid, name, text.data()); });
  if (status != NC_NOERR) return status;
  // For example, width 16 and a 5-character attribute give 5 characters and 11 blanks, while a
  // 20-character attribute is cut to its first 16.
  field.assign(text.data(), std::min(length, width));
  field.resize(width, ' ');
  return NC_NOERR;
}

}  // namespace vanta::nc
