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
constexpr Axis own(int index) { return Axis{Axis::Own, index}; }

// The file types in the order of their codes.  Messages are the texts the
// header reader and the writers log; texts differ between types as the
// files' readers expect them.
const std::array<FileType, 10> TYPES = {{
    {KFEVNT3,
     {{"CELL-EVENT", Extent::Thick}, {"ROW", Extent::Rows}, {"COL", Extent::Cols}},
     {{"KFCOUNT", NC_INT, {own(1), own(2)}, 1, "Error reading ID for variable KFCOUNT", nullptr},
      {"KFEVENT", NC_INT, {own(1), own(2), own(0)}, 2, "Error reading ID for variable KFEVENT", nullptr},
      {"KFSDATE", NC_INT, {own(1), own(2), own(0)}, 3, "Error reading ID for variable KFSDATE", nullptr},
      {"KFSTIME", NC_INT, {own(1), own(2), own(0)}, 6, "Error reading ID for variable KFSTIME", nullptr},
      {"KFLNGTH", NC_INT, {own(1), own(2), own(0)}, 7, "Error reading ID for variable KFLNGTH", nullptr}},
     {LAYER},
     Extent::Rows, false, false, false, false, false, nullptr},
    {CUSTOM3, {{"COL", Extent::Cols}}, {}, {LAYER, own(0)}, Extent::Cols, false, true, true, true, true, "WRCUSTOM"},
    {GRDDED3,
     {{"ROW", Extent::Rows}, {"COL", Extent::Cols}},
     {},
     {LAYER, own(0), own(1)},
     Extent::Cols, true, true, true, true, true, "WRGRDDED"},
    {BNDARY3, {{"PERIM", Extent::Perim}}, {}, {LAYER, own(0)}, Extent::Perim, false, true, true, true, true, "WRBNDARY"},
    {IDDATA3,
     {{"SITE-NO", Extent::Rows}},
     {{"ID-COUNT", NC_INT, {RECORD}, 1, "Error reading ID for variable ID-COUNT", "Error writing site count to file "},
      {"ID", NC_INT, {RECORD, own(0)}, 2, "Error reading netcdf ID for variable ID",
       "Error writing site ID list to file "}},
     {LAYER, own(0)},
     Extent::Rows, false, true, false, false, false, "WRIDDATA"},
    {PROFIL3,
     {{"SITE-NO", Extent::Rows}, {"LEVEL", Extent::Cols}},
     {{"ID-COUNT", NC_INT, {RECORD}, 1, "Error reading netcdf ID for variable ID-COUNT",
       "Error writing site count to file "},
      {"ID", NC_INT, {RECORD, own(0)}, 2, "Error reading netcdf ID for variable ID", "Error writing ID list to file "},
      {"LEVEL-COUNT", NC_INT, {RECORD, own(0)}, 3, "Error reading ID for variable LEVEL-COUNT",
       "Error writing level count list to file "},
      {"X", NC_FLOAT, {RECORD, own(0)}, 6, "Error reading ID for variable X", "Error writing X-coordinate list to file "},
      {"Y", NC_FLOAT, {RECORD, own(0)}, 7, "Error reading ID for variable Y", "Error writing Y-coordinate list to file "},
      {"Z", NC_FLOAT, {RECORD, own(0)}, 8, "Error reading ID for variable Z", "Error writing Z-coordinate list to file "}},
     {LAYER, own(0), own(1)},
     Extent::Cols, true, true, false, false, false, "WRPROFIL"},
    // Nest data variables have no layer dimension: one value per cell and nest.
    {GRNEST3,
     {{"SITE-NO", Extent::Rows}, {"LEVEL", Extent::Cols}},
     {{"ID-COUNT", NC_INT, {RECORD}, 1, "Error reading ID for variable ID-COUNT", "Error writing site count to file "},
      {"ID", NC_INT, {RECORD, own(0)}, 2, "Error reading netcdf ID for variable \"ID\"",
       "Error writing ID list to file "},
      {"WIN-COLS", NC_INT, {RECORD, own(0)}, 4, "Error reading ID for variable WIN-COLS",
       "Error writing site column count list to file "},
      {"WIN-ROWS", NC_INT, {RECORD, own(0)}, 5, "Error reading ID for variable WIN-ROWST",
       "Error writing site row count list to file "},
      {"WIN-LEVS", NC_INT, {RECORD, own(0)}, 3, "Error reading ID for variable WIN-LEVS",
       "Error writing level count list to file "},
      {"X", NC_DOUBLE, {RECORD, own(0)}, 6, "Error reading ID for variable X",
       "Error writing X-coordinate list to file "},
      {"Y", NC_DOUBLE, {RECORD, own(0)}, 7, "Error reading ID for variable Y",
       "Error writing Y-coordinate list to file "},
      {"DX", NC_DOUBLE, {RECORD, own(0)}, 9, "Error reading ID for variable DX",
       "Error writing cellsize DX list to file "},
      {"DY", NC_DOUBLE, {RECORD, own(0)}, 10, "Error reading ID for variable DY",
       "Error writing cellsize DY list to file "}},
     {own(0), own(1)},
     Extent::Cols, true, true, false, false, false, "WRGRNEST"},
    {SMATRX3,
     {{"ROW-NO", Extent::Rows}, {"SP-COEF-NO", Extent::Cols}},
     {{"COL-COUNT", NC_INT, {RECORD, own(0)}, 2, "Error reading ID for variable COL-COUNT",
       "Error writing max-col-count array to file "},
      {"COEFF-INDEX", NC_INT, {RECORD, own(1)}, 3, "Error reading ID for variable COEFF-INDEX",
       "Error writing column-index array to file "}},
     {own(1)},
     Extent::Cols, false, true, false, false, true, "WRSMATRX"},
    // Validated and laid out like GRDDED3, with extra attributes on its variables.
    {TSRIES3,
     {{"ROW", Extent::Rows}, {"COL", Extent::Cols}},
     {},
     {LAYER, own(0), own(1)},
     Extent::Cols, true, true, false, true, false, "WRGRDDED"},
    {PTRFLY3,
     {{"ROW", Extent::Rows}, {"COL", Extent::Cols}},
     {},
     {LAYER, own(0), own(1)},
     Extent::Cols, true, true, false, false, false, "WRGRDDED"},
}};

long long checked_product(long long a, long long b, bool& overflow) {
  long long p = 0;
  if (__builtin_mul_overflow(a, b, &p)) overflow = true;
  return p;
}

}  // namespace

int layer_boundaries(int nlays, int most) {
  return static_cast<int>(std::clamp(static_cast<long long>(nlays) + 1, 0LL, static_cast<long long>(most)));
}

long long perimeter(long long ncols, long long nrows, long long nthik) {
  // From 32-bit values the sum fits, the product may not: it then ends at
  // the edge of its sign, which no layer size can reach.
  const long long sum = ncols + nrows + 2 * nthik;
  long long ring = 0;
  if (__builtin_mul_overflow(2 * std::llabs(nthik), sum, &ring)) return sum < 0 ? LLONG_MIN : LLONG_MAX;
  return ring;
}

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

const FileType* file_type(int ftype) {
  // Codes -3 .. 8 to their rows (none for DGRAPH3 and DCTNRY3), found once.
  static const std::array<const FileType*, 12> BY_CODE = [] {
    std::array<const FileType*, 12> by_code{};
    for (const FileType& t : TYPES) by_code[static_cast<std::size_t>(t.ftype + 3)] = &t;
    return by_code;
  }();
  return ftype >= -3 && ftype <= 8 ? BY_CODE[static_cast<std::size_t>(ftype + 3)] : nullptr;
}

SizeFault layer_size(int ftype, const Shape& shape, long long& size) {
  size = 0;
  const FileType* type = file_type(ftype);
  if (!type) return SizeFault::NoLayout;
  // The description's values are 32-bit: the ring saturates, and no other
  // of these products can overflow 64 bits but through the layer count below.
  size = type->layer_rows ? shape.ncols * shape.nrows : shape.size(type->layer);
  if (size < 0) return SizeFault::Negative;
  bool overflow = false;
  const long long step = checked_product(size, std::max(shape.nlays, 1LL), overflow);
  if (overflow || size > INT_MAX || step > INT_MAX) return SizeFault::TooLarge;
  return SizeFault::None;
}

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

int record_counts(const std::vector<Axis>& axes, const FileType& type, const Shape& shape, long long* counts) {
  int n = 0;
  for (auto a = axes.rbegin(); a != axes.rend(); ++a) {
    switch (a->kind) {
      case Axis::Record: break;
      case Axis::Layer: counts[n++] = shape.nlays; break;
      case Axis::Own: counts[n++] = shape.size(type.dims[static_cast<std::size_t>(a->own)].size); break;
    }
  }
  counts[n++] = 1;
  return n;
}

std::vector<long long> record_counts(const std::vector<Axis>& axes, const FileType& type, const Shape& shape) {
  long long counts[5];
  const int n = record_counts(axes, type, shape, counts);
  return std::vector<long long>(counts, counts + n);
}

long long list_words(const FileType& type, std::size_t index, const Shape& shape) {
  const Auxiliary& aux = type.aux[index];
  long long values = 1;
  for (long long n : record_counts(aux.axes, type, shape)) values *= n;
  return values * (aux.type == NC_DOUBLE ? 2 : 1);
}

long long list_start(const FileType& type, std::size_t index, const Shape& shape) {
  long long word = 0;
  for (std::size_t i = 0; i < index; ++i) word += list_words(type, i, shape);
  return word;
}

long long values_start(const FileType& type, const Shape& shape) {
  return list_start(type, type.aux.size(), shape);
}

}  // namespace vanta::layout
