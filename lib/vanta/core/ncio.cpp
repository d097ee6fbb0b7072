/*
 * Wraps the netCDF calls the store makes: dimension lookups, typed hyperslab reads and writes,
 * text and numeric attribute reads, and closing or discarding a file. Each wrapper passes call the
 * netCDF function's name along with the call itself, and counts reads and writes in a shared
 * Counters record. A process-wide seam state holds those counters and a map of failures to inject,
 * keyed by operation name. fail_next arms the map, injected_status spends it, and clear_failures
 * or the lifecycle reset empties it. Numeric attribute reads first check the attribute's type and
 * length, and report a mismatch to an Outcome or to the log.
 */
#include "vanta/core/internal/ncio.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <type_traits>
#include <vector>

#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::nc {
namespace {

// An armed failure: the next after calls pass, then status is returned for the next times calls.
struct Failure {
  int status = 0;
  int times = 0;
  int after = 0;  // calls still let through before the failures
};

struct SeamState {
  Counters counters;
  // Keyed by operation name. The transparent comparator lets injected_status look up a string_view
  // without building a string.
  std::map<std::string, Failure, std::less<>> failures;
};

SeamState& seam() {
  static SeamState state;
  return state;
}

}  // namespace

Counters& counters() { return seam().counters; }

// Arms or replaces the failure for operation; arming the same name again discards whatever was
// left of the earlier failure.
void fail_next(std::string_view operation, int status, int times, int after) {
  seam().failures[std::string(operation)] = Failure{status, times, after};
}

void clear_failures() { seam().failures.clear(); }

namespace {
// The Core layer reset puts the counters and armed failures back to their empty state.
const lifecycle::Registration registration{{lifecycle::Layer::Core, [] { seam() = SeamState{}; }}};
}  // namespace

namespace detail {
// Returns the status to give for operation, or 0 for none. Arming status S with times 2 and after
// 1 gives 0, S, S, then 0 on every later call. A spent entry stays in the map with times 0.
int injected_status(std::string_view operation) {
  auto& failures = seam().failures;
  if (failures.empty()) return 0;
  auto it = failures.find(operation);
  if (it == failures.end() || it->second.times <= 0) return 0;
  if (it->second.after > 0) {
    --it->second.after;
    return 0;
  }
  --it->second.times;
  return it->second.status;
}
}  // namespace detail

// Reads the names and current lengths of a variable's dimensions, in order, into dims. For the
// record dimension, netCDF reports the number of records in the file so far. The first failing
// call stops the loop, and its status is returned.
int var_dims(int ncid, int varid, layout::Dims& dims) {
  dims.clear();
  int ndims = 0;
  int status = call("nc_inq_varndims", [&] { return nc_inq_varndims(ncid, varid, &ndims); });
  if (status != NC_NOERR) return status;
  // Clamped to zero so that the vector size never comes from a negative count.
  std::vector<int> ids(static_cast<std::size_t>(std::max(ndims, 0)));
  if (ndims > 0) status = call("nc_inq_vardimid", [&] { return nc_inq_vardimid(ncid, varid, ids.data()); });
  for (std::size_t i = 0; status == NC_NOERR && i < ids.size(); ++i) {
    char name[NC_MAX_NAME + 1] = {};
    std::size_t length = 0;
    status = call("nc_inq_dim", [&] { return nc_inq_dim(ncid, ids[i], name, &length); });
    dims.push_back({name, static_cast<long long>(length)});
  }
  return status;
}

// Each read counts one data read and adds count[0], the extent along the first dimension, to the
// records read.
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
  // Flag reads are counted on their own, so they add nothing to data_reads or records_read.
  ++counters().flag_reads;
  return call("nc_get_vara_int", [&] { return nc_get_vara_int(ncid, varid, start, count, out); });
}

#undef VANTA_NC_GET
#undef VANTA_NC_PUT

// Reads a text attribute into a field exactly width characters long: longer text is cut at width,
// and shorter text is padded with blanks. An attribute of any other type gives NC_ECHAR without
// being read. With width 16, "ppb" becomes "ppb" followed by 13 blanks.
int get_att_text(int ncid, int varid, const char* name, std::string& field, std::size_t width) {
  std::size_t length = 0;
  int status = call("nc_inq_attlen", [&] { return nc_inq_attlen(ncid, varid, name, &length); });
  if (status != NC_NOERR) return status;
  nc_type type = NC_NAT;
  status = call("nc_inq_atttype", [&] { return nc_inq_atttype(ncid, varid, name, &type); });
  if (status != NC_NOERR) return status;
  if (type != NC_CHAR) return NC_ECHAR;
  // netCDF text attributes carry no terminating null, so the buffer has one extra zeroed char.
  std::vector<char> text(length + 1, '\0');
  status = call("nc_get_att_text", [&] { return nc_get_att_text(ncid, varid, name, text.data()); });
  if (status != NC_NOERR) return status;
  field.assign(text.data(), std::min(length, width));
  field.resize(width, ' ');
  return NC_NOERR;
}

namespace {

const char* type_text(nc_type type) {
  switch (type) {
    case NC_BYTE: return "byte";
    case NC_CHAR: return "text";
    case NC_SHORT: return "short";
    case NC_INT: return "int";
    case NC_FLOAT: return "float";
    case NC_DOUBLE: return "double";
    default: return "non-classic";
  }
}

// Any classic numeric type is accepted for a numeric read, and netCDF converts it to the type
// asked for; text is refused.
bool numeric(nc_type type) {
  return type == NC_BYTE || type == NC_SHORT || type == NC_INT || type == NC_FLOAT || type == NC_DOUBLE;
}

void misfit(std::string_view lname, int varid, const char* name, nc_type type, std::size_t length,
            std::string_view expected, Outcome* notes) {
  // A global attribute names no variable in the message.
  std::string where = varid == NC_GLOBAL ? std::string() : " of variable " + std::to_string(varid);
  const Block line = message({"Attribute " + std::string(name) + where + " in file \"" + std::string(trim(lname)) +
                              "\" holds " + std::to_string(length) + (length == 1 ? " value" : " values") +
                              " of type " + type_text(type) + "; expected " + std::string(expected)});
  if (notes)
    notes->add(line);
  else
    write_block(line);
}

// The type and length of an attribute, checked against what the caller can
// take (`expected` values; 0 for any number of at least one).
int inquire(int ncid, int varid, const char* name, std::size_t expected, std::size_t& length,
            std::string_view lname, const char* wanted, Outcome* notes = nullptr) {
  int status = call("nc_inq_attlen", [&] { return nc_inq_attlen(ncid, varid, name, &length); });
  if (status != NC_NOERR) return status;
  nc_type type = NC_NAT;
  status = call("nc_inq_atttype", [&] { return nc_inq_atttype(ncid, varid, name, &type); });
  if (status != NC_NOERR) return status;
  // Expected 3 with an attribute of 2 doubles fails the length check: the message says "holds 2
  // values of type double; expected 3 real values" and NC_EINVAL is returned.
  const bool length_ok = expected == 0 ? length >= 1 : length == expected;
  if (numeric(type) && length_ok) return NC_NOERR;
  const std::string what = expected == 0 ? std::string("at least one ") + wanted + " value"
                                         : std::to_string(expected) + " " + wanted +
                                               (expected == 1 ? " value" : " values");
  misfit(lname, varid, name, type, length, what, notes);
  return NC_EINVAL;
}

int get_typed(int ncid, int varid, const char* name, int* out) {
  return call("nc_get_att_int", [&] { return nc_get_att_int(ncid, varid, name, out); });
}
int get_typed(int ncid, int varid, const char* name, float* out) {
  return call("nc_get_att_float", [&] { return nc_get_att_float(ncid, varid, name, out); });
}
int get_typed(int ncid, int varid, const char* name, double* out) {
  return call("nc_get_att_double", [&] { return nc_get_att_double(ncid, varid, name, out); });
}

template <class T>
const char* wanted_text() {
  if constexpr (std::is_same_v<T, int>) return "integer";
  else if constexpr (std::is_same_v<T, float>) return "real";
  else return "double";
}

// Reads exactly values.size() values; if the attribute has a different length, it is reported and
// nothing is read.
template <class T>
int get_exact(int ncid, int varid, const char* name, std::span<T> values, std::string_view lname, Outcome* notes) {
  std::size_t length = 0;
  const int status = inquire(ncid, varid, name, values.size(), length, lname, wanted_text<T>(), notes);
  if (status != NC_NOERR) return status;
  return get_typed(ncid, varid, name, values.data());
}

// Reads every value of an attribute, sizing values to the attribute's length first.
template <class T>
int get_any(int ncid, int varid, const char* name, std::vector<T>& values, std::string_view lname, Outcome* notes) {
  std::size_t length = 0;
  const int status = inquire(ncid, varid, name, 0, length, lname, wanted_text<T>(), notes);
  if (status != NC_NOERR) return status;
  values.assign(length, T{});
  return get_typed(ncid, varid, name, values.data());
}

}  // namespace

int get_att(int ncid, int varid, const char* name, std::span<int> values, std::string_view lname,
            Outcome* notes) {
  return get_exact(ncid, varid, name, values, lname, notes);
}
int get_att(int ncid, int varid, const char* name, std::span<float> values, std::string_view lname,
            Outcome* notes) {
  return get_exact(ncid, varid, name, values, lname, notes);
}
int get_att(int ncid, int varid, const char* name, std::span<double> values, std::string_view lname,
            Outcome* notes) {
  return get_exact(ncid, varid, name, values, lname, notes);
}
int get_att_all(int ncid, int varid, const char* name, std::vector<int>& values, std::string_view lname,
                Outcome* notes) {
  return get_any(ncid, varid, name, values, lname, notes);
}
int get_att_all(int ncid, int varid, const char* name, std::vector<float>& values, std::string_view lname,
                Outcome* notes) {
  return get_any(ncid, varid, name, values, lname, notes);
}
int get_att_all(int ncid, int varid, const char* name, std::vector<double>& values, std::string_view lname,
                Outcome* notes) {
  return get_any(ncid, varid, name, values, lname, notes);
}

// Ends this owner's hold on its netCDF id; a negative id means there is nothing to close. A file
// this owner created is discarded rather than kept: its path is removed after abort or close, and
// any error from the removal is ignored. For an opened file, a close failure is reported to notes
// when given, otherwise logged.
void FileOwner::dispose(Outcome* notes) {
  if (ncid_ < 0) return;
  const int ncid = release();
  if (!created_path_.empty()) {
    // Still in define mode: netCDF removes the file it was making; a file
    // already in data mode is closed and removed here.
    if (call("nc_abort", [&] { return nc_abort(ncid); }) != NC_NOERR)
      call("nc_close", [&] { return nc_close(ncid); });
    std::error_code ec;
    std::filesystem::remove(created_path_, ec);
    return;
  }
  const int status = call("nc_close", [&] { return nc_close(ncid); });
  if (status == NC_NOERR) return;
  const Block failed = data_library_failure("Error NCCLOS-ing file", status, lname_);
  if (notes)
    notes->add(failed);
  else
    write_block(failed);
}

}  // namespace vanta::nc
