/*
 * Describes, for each file type, how its netCDF variables are laid out, and derives sizes,
 * dimension lists and word offsets from a file's shape. A constant table holds one row per file
 * type: its own dimensions, its auxiliary list variables and the axes of its data variables. A
 * compile-time check holds every row to the rules the readers and writers rely on. file_type finds
 * a row by code; data_dims, aux_dims and flag_dims turn a row and a Shape into the dimensions a
 * variable must have, which dims_agree compares with those found in a file. layer_size and
 * negative_count screen a header's counts, and list_start and values_start place the lists and the
 * values in a flat run of words.
 */
#include "vanta/core/internal/layout.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "vanta/core/parms.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::layout {
namespace {

constexpr Axis RECORD{Axis::Record, 0};
constexpr Axis LAYER{Axis::Layer, 0};
// An axis naming the row's own dimension at this index in dims; rows_hold rejects an index outside
// the row's dims.
constexpr Axis own(int index) { return Axis{Axis::Own, index}; }

// The file types in the order of their codes.  Messages are the texts the
// header reader and the writers log; texts differ between types as the
// files' readers expect them.
constexpr std::array<FileType, 10> TYPES = {{
    {.ftype = KFEVNT3,
     .dims = {{"CELL-EVENT", Extent::Thick}, {"ROW", Extent::Rows}, {"COL", Extent::Cols}},
     .aux = {{.name = "KFCOUNT", .type = ValueType::Int, .axes = {own(1), own(2)}, .role = 1,
              .open_failure = "Error reading ID for variable KFCOUNT"},
             {.name = "KFEVENT", .type = ValueType::Int, .axes = {own(1), own(2), own(0)}, .role = 2,
              .open_failure = "Error reading ID for variable KFEVENT"},
             {.name = "KFSDATE", .type = ValueType::Int, .axes = {own(1), own(2), own(0)}, .role = 3,
              .open_failure = "Error reading ID for variable KFSDATE"},
             {.name = "KFSTIME", .type = ValueType::Int, .axes = {own(1), own(2), own(0)}, .role = 6,
              .open_failure = "Error reading ID for variable KFSTIME"},
             {.name = "KFLNGTH", .type = ValueType::Int, .axes = {own(1), own(2), own(0)}, .role = 7,
              .open_failure = "Error reading ID for variable KFLNGTH"}},
     .data = {LAYER},
     .layer = Extent::Rows},
    {.ftype = CUSTOM3,
     .dims = {{"COL", Extent::Cols}},
     .aux = {},
     .data = {LAYER, own(0)},
     .layer = Extent::Cols,
     .layer_at_creation = true,
     .interpolated = true,
     .bufferable = true,
     .named_writes = true,
     .writer = "WRCUSTOM"},
    {.ftype = GRDDED3,
     .dims = {{"ROW", Extent::Rows}, {"COL", Extent::Cols}},
     .aux = {},
     .data = {LAYER, own(0), own(1)},
     .layer = Extent::Cols,
     .layer_rows = true,
     .layer_at_creation = true,
     .interpolated = true,
     .bufferable = true,
     .named_writes = true,
     .writer = "WRGRDDED"},
    {.ftype = BNDARY3,
     .dims = {{"PERIM", Extent::Perim}},
     .aux = {},
     .data = {LAYER, own(0)},
     .layer = Extent::Perim,
     .layer_at_creation = true,
     .interpolated = true,
     .bufferable = true,
     .named_writes = true,
     .writer = "WRBNDARY"},
    {.ftype = IDDATA3,
     .dims = {{"SITE-NO", Extent::Rows}},
     .aux = {{.name = "ID-COUNT", .type = ValueType::Int, .axes = {RECORD}, .role = 1,
              .open_failure = "Error reading ID for variable ID-COUNT",
              .write_failure = "Error writing site count to file "},
             {.name = "ID", .type = ValueType::Int, .axes = {RECORD, own(0)}, .role = 2,
              .open_failure = "Error reading netcdf ID for variable ID",
              .write_failure = "Error writing site ID list to file "}},
     .data = {LAYER, own(0)},
     .layer = Extent::Rows,
     .layer_at_creation = true,
     .writer = "WRIDDATA"},
    {.ftype = PROFIL3,
     .dims = {{"SITE-NO", Extent::Rows}, {"LEVEL", Extent::Cols}},
     .aux = {{.name = "ID-COUNT", .type = ValueType::Int, .axes = {RECORD}, .role = 1,
              .open_failure = "Error reading netcdf ID for variable ID-COUNT",
              .write_failure = "Error writing site count to file "},
             {.name = "ID", .type = ValueType::Int, .axes = {RECORD, own(0)}, .role = 2,
              .open_failure = "Error reading netcdf ID for variable ID",
              .write_failure = "Error writing ID list to file "},
             {.name = "LEVEL-COUNT", .type = ValueType::Int, .axes = {RECORD, own(0)}, .role = 3,
              .open_failure = "Error reading ID for variable LEVEL-COUNT",
              .write_failure = "Error writing level count list to file "},
             {.name = "X", .type = ValueType::Real, .axes = {RECORD, own(0)}, .role = 6,
              .open_failure = "Error reading ID for variable X",
              .write_failure = "Error writing X-coordinate list to file "},
             {.name = "Y", .type = ValueType::Real, .axes = {RECORD, own(0)}, .role = 7,
              .open_failure = "Error reading ID for variable Y",
              .write_failure = "Error writing Y-coordinate list to file "},
             {.name = "Z", .type = ValueType::Real, .axes = {RECORD, own(0)}, .role = 8,
              .open_failure = "Error reading ID for variable Z",
              .write_failure = "Error writing Z-coordinate list to file "}},
     .data = {LAYER, own(0), own(1)},
     .layer = Extent::Cols,
     .layer_rows = true,
     .layer_at_creation = true,
     .writer = "WRPROFIL"},
    // Nest data variables have no layer dimension: one value per cell and nest.
    {.ftype = GRNEST3,
     .dims = {{"SITE-NO", Extent::Rows}, {"LEVEL", Extent::Cols}},
     .aux = {{.name = "ID-COUNT", .type = ValueType::Int, .axes = {RECORD}, .role = 1,
              .open_failure = "Error reading ID for variable ID-COUNT",
              .write_failure = "Error writing site count to file "},
             {.name = "ID", .type = ValueType::Int, .axes = {RECORD, own(0)}, .role = 2,
              .open_failure = "Error reading netcdf ID for variable \"ID\"",
              .write_failure = "Error writing ID list to file "},
             {.name = "WIN-COLS", .type = ValueType::Int, .axes = {RECORD, own(0)}, .role = 4,
              .open_failure = "Error reading ID for variable WIN-COLS",
              .write_failure = "Error writing site column count list to file "},
             {.name = "WIN-ROWS", .type = ValueType::Int, .axes = {RECORD, own(0)}, .role = 5,
              .open_failure = "Error reading ID for variable WIN-ROWST",
              .write_failure = "Error writing site row count list to file "},
             {.name = "WIN-LEVS", .type = ValueType::Int, .axes = {RECORD, own(0)}, .role = 3,
              .open_failure = "Error reading ID for variable WIN-LEVS",
              .write_failure = "Error writing level count list to file "},
             {.name = "X", .type = ValueType::Double, .axes = {RECORD, own(0)}, .role = 6,
              .open_failure = "Error reading ID for variable X",
              .write_failure = "Error writing X-coordinate list to file "},
             {.name = "Y", .type = ValueType::Double, .axes = {RECORD, own(0)}, .role = 7,
              .open_failure = "Error reading ID for variable Y",
              .write_failure = "Error writing Y-coordinate list to file "},
             {.name = "DX", .type = ValueType::Double, .axes = {RECORD, own(0)}, .role = 9,
              .open_failure = "Error reading ID for variable DX",
              .write_failure = "Error writing cellsize DX list to file "},
             {.name = "DY", .type = ValueType::Double, .axes = {RECORD, own(0)}, .role = 10,
              .open_failure = "Error reading ID for variable DY",
              .write_failure = "Error writing cellsize DY list to file "}},
     .data = {own(0), own(1)},
     .layer = Extent::Cols,
     .layer_rows = true,
     .layer_at_creation = true,
     .writer = "WRGRNEST"},
    {.ftype = SMATRX3,
     .dims = {{"ROW-NO", Extent::Rows}, {"SP-COEF-NO", Extent::Cols}},
     .aux = {{.name = "COL-COUNT", .type = ValueType::Int, .axes = {RECORD, own(0)}, .role = 2,
              .open_failure = "Error reading ID for variable COL-COUNT",
              .write_failure = "Error writing max-col-count array to file "},
             {.name = "COEFF-INDEX", .type = ValueType::Int, .axes = {RECORD, own(1)}, .role = 3,
              .open_failure = "Error reading ID for variable COEFF-INDEX",
              .write_failure = "Error writing column-index array to file "}},
     .data = {own(1)},
     .layer = Extent::Cols,
     .layer_at_creation = true,
     .named_writes = true,
     .writer = "WRSMATRX"},
    // Validated and laid out like GRDDED3, with extra attributes on its variables.
    {.ftype = TSRIES3,
     .dims = {{"ROW", Extent::Rows}, {"COL", Extent::Cols}},
     .aux = {},
     .data = {LAYER, own(0), own(1)},
     .layer = Extent::Cols,
     .layer_rows = true,
     .layer_at_creation = true,
     .bufferable = true,
     .writer = "WRGRDDED"},
    {.ftype = PTRFLY3,
     .dims = {{"ROW", Extent::Rows}, {"COL", Extent::Cols}},
     .aux = {},
     .data = {LAYER, own(0), own(1)},
     .layer = Extent::Cols,
     .layer_rows = true,
     .layer_at_creation = true,
     .writer = "WRGRDDED"},
}};

// What every row must hold for the readers and writers to be right.
constexpr bool rows_hold() {
  // Starts one below the first code, so the first row passes the strictly increasing test.
  int previous = KFEVNT3 - 1;
  for (const FileType& t : TYPES) {
    // In the order of the codes, each once, none for DGRAPH3 and DCTNRY3.
    if (t.ftype <= previous || t.ftype < KFEVNT3 || t.ftype > PTRFLY3) return false;
    if (t.ftype == DGRAPH3 || t.ftype == DCTNRY3) return false;
    previous = t.ftype;
    // Every type but the events gives its data variables dimensions.
    if (t.data.empty() && t.ftype != KFEVNT3) return false;
    // A type whose layer is a rectangle counts its columns.
    if (t.layer_rows && t.layer != Extent::Cols) return false;
    // What can be interpolated can be held in memory; a type written by
    // name, or any readable one, has a writer.
    if (t.interpolated && !t.bufferable) return false;
    if ((t.named_writes || t.interpolated) && !t.writer) return false;
    // Axes name dimensions of the type; a list is written after the record.
    for (const Axis& a : t.data)
      if (a.kind == Axis::Record || (a.kind == Axis::Own && (a.own < 0 || a.own >= static_cast<int>(t.dims.size()))))
        return false;
    // Bit r is set once role r has been seen; roles go up to 10, so the mask fits in an unsigned.
    unsigned roles = 0;
    for (const Auxiliary& x : t.aux) {
      // Each role once, within AUXID3's ten.
      if (x.role < 1 || x.role > 10 || (roles & (1u << x.role))) return false;
      roles |= 1u << x.role;
      if (!x.name || !x.open_failure) return false;
      // Lists of a type with a writer say what failed.
      if (t.writer && !x.write_failure) return false;
      for (const Axis& a : x.axes)
        if (a.kind == Axis::Layer || (a.kind == Axis::Own && (a.own < 0 || a.own >= static_cast<int>(t.dims.size()))))
          return false;
    }
  }
  return true;
}
// The check runs at compile time, so a row that breaks a rule stops the build instead of reaching
// a reader or writer at run time.
static_assert(rows_hold(), "a row of the file-type table breaks the layout's rules");
// The codes are strictly increasing, so ten rows running from KFEVNT3 to PTRFLY3 fill exactly the
// ten codes from -3 to 8 other than DGRAPH3 and DCTNRY3, each once.
static_assert(TYPES.front().ftype == KFEVNT3 && TYPES.back().ftype == PTRFLY3);

// Sets overflow only when a*b does not fit and never clears it, so one flag can gather several
// products; the caller starts it false. After an overflow the returned value is the wrapped
// product and means nothing.
long long checked_product(long long a, long long b, bool& overflow) {
  long long p = 0;
  if (__builtin_mul_overflow(a, b, &p)) overflow = true;
  return p;
}

}  // namespace

// Number of layer boundaries, nlays + 1, kept within 0 .. most. The sum is taken in 64 bits, so
// nlays at INT_MAX cannot overflow. For example nlays 3 gives 4; with most 101, nlays 100 gives
// 101, nlays 200 gives 101 and nlays -5 gives 0.
int layer_boundaries(int nlays, int most) {
  return static_cast<int>(std::clamp(static_cast<long long>(nlays) + 1, 0LL, static_cast<long long>(most)));
}

// Cells in a boundary ring of thickness nthik around an ncols by nrows grid: 2*|nthik|*(ncols +
// nrows + 2*nthik). For ncols 10, nrows 5 and nthik 1 the sum is 17 and the ring is 34, which is
// the 2*(10+5) edge cells plus the 4 corners.
long long perimeter(long long ncols, long long nrows, long long nthik) {
  // From 32-bit values the sum fits, the product may not: it then ends at
  // the edge of its sign, which no layer size can reach.
  const long long sum = ncols + nrows + 2 * nthik;
  long long ring = 0;
  // layer_size reports a saturated LLONG_MAX as too large and LLONG_MIN as negative.
  if (__builtin_mul_overflow(2 * std::llabs(nthik), sum, &ring)) return sum < 0 ? LLONG_MIN : LLONG_MAX;
  return ring;
}

// Length of one extent of the shape. The ring is computed by perimeter; every other extent is a
// stored count. A value outside the enumeration falls through to 0.
long long Shape::size(Extent e) const {
  switch (e) {
    case Extent::One: return 1;
    case Extent::Cols: return ncols;
    case Extent::Rows: return nrows;
    case Extent::Thick: return nthik;
    case Extent::Perim: return perimeter(ncols, nrows, nthik);
    case Extent::Layers: return nlays;
  }
  return 0;
}

// Returns the table row for a file type code. It returns null for codes outside -3 .. 8, and for
// DGRAPH3 and DCTNRY3, whose entries stay null in the value-initialised array. The array is built
// once, on the first call, as a function-local static.
const FileType* file_type(int ftype) {
  // Codes -3 .. 8 to their rows (none for DGRAPH3 and DCTNRY3), found once.
  static const std::array<const FileType*, 12> BY_CODE = [] {
    std::array<const FileType*, 12> by_code{};
    for (const FileType& t : TYPES) by_code[static_cast<std::size_t>(t.ftype + 3)] = &t;
    return by_code;
  }();
  return ftype >= -3 && ftype <= 8 ? BY_CODE[static_cast<std::size_t>(ftype + 3)] : nullptr;
}

// Works out the number of values in one layer of one variable, stores it in size and says whether
// it is usable. size is 0 for an unknown type; otherwise it holds the computed layer size, even
// when a fault is returned. A rectangular layer is ncols*nrows; any other layer is the single
// extent named by the row: nrows for events and sites, the ring for boundaries, ncols for custom
// files.
SizeFault layer_size(int ftype, const Shape& shape, long long& size) {
  size = 0;
  const FileType* type = file_type(ftype);
  if (!type) return SizeFault::NoLayout;
  // The description's values are 32-bit: the ring saturates, and no other
  // of these products can overflow 64 bits but through the layer count below.
  size = type->layer_rows ? shape.ncols * shape.nrows : shape.size(type->layer);
  if (size < 0) return SizeFault::Negative;
  bool overflow = false;
  // A time step is the layer size times the layer count, with at least one layer. For GRDDED3 with
  // 1000 columns, 1000 rows and 3000 layers, the layer of 1000000 passes, but the step of
  // 3000000000 exceeds INT_MAX and gives TooLarge.
  const long long step = checked_product(size, std::max(shape.nlays, 1LL), overflow);
  if (overflow || size > INT_MAX || step > INT_MAX) return SizeFault::TooLarge;
  return SizeFault::None;
}

// Builds the text for a fault from layer_size. It names the trimmed logical name and, for size
// faults, the four counts; SizeFault::None gives an empty string.
std::string size_message(SizeFault fault, int ftype, const Shape& shape, std::string_view lname) {
  const std::string dims = "NCOLS " + std::to_string(shape.ncols) + ", NROWS " + std::to_string(shape.nrows) +
                           ", NLAYS " + std::to_string(shape.nlays) + ", NTHIK " + std::to_string(shape.nthik);
  const std::string file = "file \"" + std::string(trim(lname)) + "\"";
  switch (fault) {
    case SizeFault::NoLayout: return "No layout for file type " + std::to_string(ftype) + " of " + file;
    case SizeFault::Negative: return "Negative layer size for " + file + " (" + dims + ")";
    case SizeFault::TooLarge:
      return "Time step too large for " + file + ": " + dims +
             " give more than 2147483647 values of one variable";
    case SizeFault::None: break;
  }
  return std::string();
}

// Values per record in a flag variable: 5 for event files, 2 for every other type.
int flag_values(int ftype) { return ftype == KFEVNT3 ? 5 : 2; }

namespace {

// Turns axes into named dimensions with lengths, keeping their order. A record axis takes the
// given record count and is marked as the record dimension. The layer axis takes nlays. An own
// axis takes the row's dimension name, with its extent taken from the shape.
Dims dims_of(const Axes& axes, const FileType& type, const Shape& shape, long long records) {
  Dims dims;
  for (const Axis& a : axes) {
    switch (a.kind) {
      case Axis::Record: dims.push_back({RECORD_DIMENSION, records, true}); break;
      case Axis::Layer: dims.push_back({LAYER_DIMENSION, shape.nlays}); break;
      case Axis::Own: {
        const Dimension& d = type.dims[static_cast<std::size_t>(a.own)];
        dims.push_back({d.name, shape.size(d.size)});
        break;
      }
    }
  }
  return dims;
}

std::string dims_text(const Dims& dims) {
  std::string text = "(";
  for (const Dim& d : dims) {
    // Puts a separator before every entry but the first, since text holds only "(" until an entry
    // is added; two dimensions give "(A 3, B 4)".
    if (text.size() > 1) text += ", ";
    text += d.name + " " + std::to_string(d.length);
  }
  return text + ")";
}

}  // namespace

// Dimensions a data variable must have: the record dimension first, then the row's data axes,
// which rows_hold keeps free of record axes. GRDDED3 gives record, layer, ROW, COL. GRNEST3, whose
// data axes have no layer, gives record, SITE-NO, LEVEL.
Dims data_dims(const FileType& type, const Shape& shape, long long records) {
  Dims dims{{RECORD_DIMENSION, records, true}};
  const Dims rest = dims_of(type.data, type, shape, records);
  dims.insert(dims.end(), rest.begin(), rest.end());
  return dims;
}

// An auxiliary list's dimensions follow its own axes only, so the lists of event files, which have
// no record axis, get no record dimension.
Dims aux_dims(const FileType& type, const Auxiliary& aux, const Shape& shape, long long records) {
  return dims_of(aux.axes, type, shape, records);
}

// The flag variable has the record dimension first. Next comes one entry per variable, except for
// event files; a file with no variables still gets a length of 1. Last come the flag values, so
// eight variables of a GRDDED3 file give record, 8, 2.
Dims flag_dims(int ftype, int nvars, long long records) {
  Dims dims{{RECORD_DIMENSION, records, true}};
  if (ftype != KFEVNT3) dims.push_back({VARIABLE_DIMENSION, std::max(nvars, 1)});
  dims.push_back({FLAG_DIMENSION, flag_values(ftype)});
  return dims;
}

// Names must match in order. A record dimension in needed may be longer in the file, since it
// grows as records are written; every other length must be equal. The record flag is read from
// needed only, so lists found by var_dims need not set it.
bool dims_agree(const Dims& found, const Dims& needed) {
  if (found.size() != needed.size()) return false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Dim &f = found[i], &n = needed[i];
    if (f.name != n.name || (n.record ? f.length < n.length : f.length != n.length)) return false;
  }
  return true;
}

std::string dims_message(std::string_view variable, std::string_view lname, const Dims& found, const Dims& needed) {
  return "Variable " + std::string(trim(variable)) + " of file \"" + std::string(trim(lname)) + "\" has dimensions " +
         dims_text(found) + "; its layout needs " + dims_text(needed);
}

// Returns the first negative of NVARS, NLAYS, NCOLS and NROWS, checked in that order, or a default
// NegativeCount when none is negative.
NegativeCount negative_count(long long nvars, const Shape& shape) {
  const NegativeCount counts[] = {
      {"NVARS", nvars}, {"NLAYS", shape.nlays}, {"NCOLS", shape.ncols}, {"NROWS", shape.nrows}};
  for (const NegativeCount& c : counts)
    if (c.value < 0) return c;
  return {};
}

std::string negative_count_message(const NegativeCount& count, std::string_view lname) {
  return "Negative " + std::string(count.name) + " " + std::to_string(count.value) + " in the header of file \"" +
         std::string(trim(lname)) + "\"";
}

// Fills counts with the length of each axis, walking from the last axis to the first and skipping
// record axes, then appends a 1 for a single record; it returns how many entries were written.
// GRDDED3 data axes (layer, ROW, COL) give ncols, nrows, nlays, 1, so the first entry is the
// fastest-varying axis.
int record_counts(const Axes& axes, const FileType& type, const Shape& shape, long long* counts) {
  int n = 0;
  for (std::size_t i = axes.size(); i-- > 0;) {
    const Axis& a = axes[i];
    switch (a.kind) {
      case Axis::Record: break;
      case Axis::Layer: counts[n++] = shape.nlays; break;
      case Axis::Own: counts[n++] = shape.size(type.dims[static_cast<std::size_t>(a.own)].size); break;
    }
  }
  counts[n++] = 1;
  return n;
}

std::vector<long long> record_counts(const Axes& axes, const FileType& type, const Shape& shape) {
  // Five entries cover the longest axis lists in the table, which have three axes, plus the
  // trailing 1.
  long long counts[5];
  const int n = record_counts(axes, type, shape, counts);
  return std::vector<long long>(counts, counts + n);
}

// Words taken by one auxiliary list for one record: the product of its axis lengths, doubled for
// Double lists, which take two words per value. A GRNEST3 X list over 4 sites is 8 words; a
// PROFIL3 X list over 4 sites is 4.
long long list_words(const FileType& type, std::size_t index, const Shape& shape) {
  const Auxiliary& aux = type.aux[index];
  long long values = 1;
  for (long long n : record_counts(aux.axes, type, shape)) values *= n;
  return values * (aux.type == ValueType::Double ? 2 : 1);
}

// Word offset of the list at index: the words of all lists before it. For a PROFIL3 file with 3
// sites, ID-COUNT takes 1 word and ID, LEVEL-COUNT, X, Y and Z take 3 each. So list 2 starts at
// word 4, and values_start gives 16.
long long list_start(const FileType& type, std::size_t index, const Shape& shape) {
  long long word = 0;
  for (std::size_t i = 0; i < index; ++i) word += list_words(type, i, shape);
  return word;
}

long long values_start(const FileType& type, const Shape& shape) {
  return list_start(type, type.aux.size(), shape);
}

}  // namespace vanta::layout
