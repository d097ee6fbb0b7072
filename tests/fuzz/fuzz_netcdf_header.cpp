// open3 with every status, desc3, the header checks, interp3/interpx,
// write3 and close3 on netCDF files whose headers are built from the input.
//
// The input is a recipe (read with FuzzedDataProvider): the file type, the
// open status and the header-check switch come first, then the global
// attributes of the store's layout, each as the store writes it or absent,
// of another type or of another length; the dimensions; the flag variable,
// the auxiliary variables of the type and the data variables, each of the
// usual type and shape or not; the extra attributes of type-7 variables; a
// few records of flags and values.  The file is written with netCDF's C API,
// then the library is driven on it.  An empty recipe is a small gridded
// file that opens cleanly.
//
// Sizes are kept affordable: large dimensions only make sparse files (the
// file is written without fill values and with room in its header, so that
// the store's stamp on opening for writing never moves the data), and the
// library is asked to read, write or create only what fits in a few
// megabytes, as a caller sizing its buffers would.
#include <fuzzer/FuzzedDataProvider.h>
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "harness.hpp"
#include "vanta/vanta.hpp"

namespace {

using namespace vanta;

constexpr long long READ_LIMIT = 1 << 20;    // values of one variable step the harness reads
constexpr long long WRITE_LIMIT = 1 << 20;   // words of one write3 buffer
constexpr long long FILL_LIMIT = 4LL << 20;  // bytes netCDF may fill for one record or a new file

// ---------------------------------------------------------------- the recipe

class Recipe {
 public:
  explicit Recipe(FuzzedDataProvider& in) : in_(in) {}

  // One of n choices; 0, the usual one, when the recipe is spent.
  int choice(int n) { return in_.ConsumeIntegralInRange<int>(0, n - 1); }
  bool now_and_then() { return choice(8) == 7; }

  // An integer: mostly the usual value, otherwise one from the edges.
  int integer(int usual) {
    switch (choice(24)) {
      case 15: return 0;
      case 16: return -1;
      case 17: return usual == INT_MAX ? usual : usual + 1;
      case 18: return usual == INT_MIN ? usual : usual - 1;
      case 19: return INT_MAX;
      case 20: return INT_MIN;
      case 21: return NOVALUE3;
      case 22: return choice(300);
      case 23: return in_.ConsumeIntegral<int>();
      default: return usual;
    }
  }
  double real(double usual) {
    switch (choice(16)) {
      case 12: return -usual;
      case 13: return usual * (1 + 1e-5);
      case 14: return choice(2) ? -9.999e36 : 1e300;
      case 15: return in_.ConsumeFloatingPoint<double>();
      default: return usual;
    }
  }
  // A size: small usually, now and then large.
  int extent(int usual) {
    switch (choice(24)) {
      case 14: return 1000;
      case 15: return 65536;
      case 16: return 65537;
      case 17: return 1 << 20;
      case 18: return INT_MAX;
      case 19: return INT_MIN;
      case 20: return 0;
      case 21: return -1 - choice(8);
      case 22: return choice(300);
      case 23: return integer(usual);
      default: return usual;
    }
  }
  std::string text(std::size_t max) { return in_.ConsumeRandomLengthString(max); }
  double number() { return in_.ConsumeFloatingPoint<double>(); }
  std::size_t remaining() const { return in_.remaining_bytes(); }

 private:
  FuzzedDataProvider& in_;
};

// A product of header or description values that saturates.
long long times(long long a, long long b) {
  long long n = 0;
  if (__builtin_mul_overflow(a, b, &n)) return (a < 0) != (b < 0) ? -LLONG_MAX : LLONG_MAX;
  return n;
}

const nc_type CLASSIC_TYPES[] = {NC_CHAR, NC_BYTE, NC_SHORT, NC_INT, NC_FLOAT, NC_DOUBLE};

nc_type other_type(Recipe& r) { return CLASSIC_TYPES[r.choice(6)]; }

// An attribute with its usual type and values (text, or numbers).
struct Attribute {
  nc_type type;
  std::vector<double> numbers;
  std::string text;
};

// Writes one attribute as the recipe has it: as usual, absent, of another
// type, of no, a few or very many values.
void put_attribute(Recipe& r, int ncid, int varid, const char* name, Attribute a) {
  std::size_t length = a.type == NC_CHAR ? a.text.size() : a.numbers.size();
  switch (r.choice(16)) {
    case 10: return;
    case 11: a.type = other_type(r); break;
    case 12: length = 0; break;
    case 13: length = 2 + static_cast<std::size_t>(r.choice(7)); break;
    case 14: length = 100 + static_cast<std::size_t>(r.choice(300000)); break;
    case 15:
      a.type = other_type(r);
      length = static_cast<std::size_t>(r.choice(20));
      break;
    default: break;
  }
  if (a.type == NC_CHAR) {
    if (a.text.empty())
      for (double n : a.numbers) a.text += strprintf("%.17g ", n);
    if (length > a.text.size()) a.text += r.text(length - a.text.size());
    a.text.resize(length, ' ');
    nc_put_att_text(ncid, varid, name, a.text.size(), a.text.data());
    return;
  }
  if (a.numbers.empty())
    for (unsigned char c : a.text.substr(0, 8)) a.numbers.push_back(c);
  std::vector<double> values(length, a.numbers.empty() ? 0.0 : a.numbers.back());
  std::copy_n(a.numbers.begin(), std::min(a.numbers.size(), length), values.begin());
  for (std::size_t i = a.numbers.size(); i < std::min<std::size_t>(length, 8); ++i) values[i] = r.number();
  nc_put_att_double(ncid, varid, name, a.type, values.size(), values.data());
}

Attribute int_att(int value) { return {NC_INT, {static_cast<double>(value)}, {}}; }
Attribute double_att(double value) { return {NC_DOUBLE, {value}, {}}; }
Attribute text_att(std::string_view text, std::size_t width) {
  return {NC_CHAR, {}, pad(text, width)};
}

// ---------------------------------------------------------------- the header plan

struct Variable {
  std::string name;
  nc_type type = NC_FLOAT;
  std::vector<std::string> dims;  // outermost first
};

// The header as the recipe builds it: the values of the global attributes
// (as the store would write them) and what the file holds.
struct Plan {
  int ftype = GRDDED3, sdate = 2019185, stime = 0, tstep = 10000;
  int ncols = 4, nrows = 3, nlays = 2, nthik = 1, gdtyp = 2, vgtyp = 2;
  double grid[9] = {33, 45, -97, -97, 40, -24000, -18000, 12000, 12000};
  float vgtop = 5000;
  std::vector<float> levels;
  std::string gdnam = "FUZZGRID";
  std::vector<Variable> vars;
  int nvars = 0;                            // the NVARS attribute
  std::map<std::string, std::size_t> dims;  // name -> size (0: unlimited)
  long long record_bytes = 0;               // one record of every record variable
};

const char* const GRID_NAMES[9] = {"P_ALP", "P_BET", "P_GAM", "XCENT", "YCENT", "XORIG", "YORIG", "XCELL", "YCELL"};

// File types the recipe picks from; the first is the usual one.
const int FILE_TYPES[] = {GRDDED3, BNDARY3, CUSTOM3, IDDATA3, PROFIL3, GRNEST3, SMATRX3,
                          KFEVNT3, TSRIES3, PTRFLY3, DCTNRY3, DGRAPH3, 9,       -4};

// Names a data variable may carry; the first ones are usual.
const char* const VAR_NAMES[] = {"O3",    "NO2", "CO",   "AIR_LAT", "AIR_LON",          "AIR_ELV",
                                 "TFLAG", "A B", "1ABC", "",        "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQ",
                                 "X.Y",   "ID",  "LAY",  "O3"};

// The dictionary's entry variables: name, type and dimensions.
struct EntryVariable {
  const char* name;
  nc_type type;
  std::vector<std::string> dims;
};
const std::vector<EntryVariable>& dictionary_variables() {
  static const std::vector<EntryVariable> vars = [] {
    std::vector<EntryVariable> v = {{"FNAME", NC_CHAR, {"FINDX3", "NAME-POS"}}};
    for (const char* n : {"FTYPE", "TSTEP", "NVARS", "NLAYS", "NROWS", "NCOLS", "NTHIK", "GDTYP", "VGTYP"})
      v.push_back({n, NC_INT, {"FINDX3"}});
    v.push_back({"VGLVS", NC_DOUBLE, {"FINDX3", "ZINDX"}});
    for (const char* n : GRID_NAMES) v.push_back({n, NC_DOUBLE, {"FINDX3"}});
    v.push_back({"GDNAM", NC_CHAR, {"FINDX3", "NAME-POS"}});
    v.push_back({"FDESC", NC_CHAR, {"FINDX3", "DLINE-NUM", "DESC-POS"}});
    v.push_back({"VNAME", NC_CHAR, {"FINDX3", "VINDX", "NAME-POS"}});
    v.push_back({"VUNIT", NC_CHAR, {"FINDX3", "VINDX", "NAME-POS"}});
    v.push_back({"VDESC", NC_CHAR, {"FINDX3", "VINDX", "DESC-POS"}});
    v.push_back({"VTYPE", NC_INT, {"FINDX3", "VINDX"}});
    return v;
  }();
  return vars;
}

// The type's own dimensions and their sizes from the header values.
std::vector<std::pair<std::string, long long>> type_dims(const Plan& p) {
  const long long c = p.ncols, r = p.nrows, t = p.nthik;
  switch (p.ftype) {
    case GRDDED3:
    case TSRIES3:
    case PTRFLY3: return {{"ROW", r}, {"COL", c}};
    case BNDARY3: return {{"PERIM", times(2 * std::llabs(t), c + r + 2 * t)}};
    case CUSTOM3: return {{"COL", c}};
    case IDDATA3: return {{"SITE-NO", r}};
    case PROFIL3:
    case GRNEST3: return {{"SITE-NO", r}, {"LEVEL", c}};
    case SMATRX3: return {{"ROW-NO", r}, {"SP-COEF-NO", c}};
    case KFEVNT3: return {{"CELL-EVENT", t}, {"ROW", r}, {"COL", c}};
    case DCTNRY3:
      return {{"VINDX", MXVARS3},
              {"ZINDX", MAXLAYS3 + 1},
              {"NAME-POS", NAMLEN3},
              {"DESC-POS", DESCLEN3},
              {"DLINE-NUM", MAXDESC3}};
    default: return {};
  }
}

// Dimensions of the type's data variables, outermost first.
std::vector<std::string> data_dims(int ftype) {
  switch (ftype) {
    case GRDDED3:
    case TSRIES3:
    case PTRFLY3: return {"TSTEP", "LAY", "ROW", "COL"};
    case BNDARY3: return {"TSTEP", "LAY", "PERIM"};
    case CUSTOM3: return {"TSTEP", "LAY", "COL"};
    case IDDATA3: return {"TSTEP", "LAY", "SITE-NO"};
    case PROFIL3: return {"TSTEP", "LAY", "SITE-NO", "LEVEL"};
    case GRNEST3: return {"TSTEP", "SITE-NO", "LEVEL"};
    case SMATRX3: return {"TSTEP", "SP-COEF-NO"};
    default: return {"TSTEP", "LAY"};
  }
}

// The type's auxiliary variables.
std::vector<Variable> auxiliaries(int ftype) {
  const std::vector<std::string> site = {"TSTEP", "SITE-NO"};
  std::vector<Variable> aux;
  if (ftype == IDDATA3 || ftype == PROFIL3 || ftype == GRNEST3) {
    aux.push_back({"ID-COUNT", NC_INT, {"TSTEP"}});
    aux.push_back({"ID", NC_INT, site});
  }
  if (ftype == PROFIL3) {
    aux.push_back({"LEVEL-COUNT", NC_INT, site});
    for (const char* n : {"X", "Y", "Z"}) aux.push_back({n, NC_FLOAT, site});
  }
  if (ftype == GRNEST3) {
    for (const char* n : {"WIN-COLS", "WIN-ROWS", "WIN-LEVS"}) aux.push_back({n, NC_INT, site});
    for (const char* n : {"X", "Y", "DX", "DY"}) aux.push_back({n, NC_DOUBLE, site});
  }
  if (ftype == SMATRX3) {
    aux.push_back({"COL-COUNT", NC_INT, {"TSTEP", "ROW-NO"}});
    aux.push_back({"COEFF-INDEX", NC_INT, {"TSTEP", "SP-COEF-NO"}});
  }
  if (ftype == KFEVNT3) {
    aux.push_back({"KFCOUNT", NC_INT, {"ROW", "COL"}});
    for (const char* n : {"KFEVENT", "KFSDATE", "KFSTIME", "KFLNGTH"})
      aux.push_back({n, NC_INT, {"ROW", "COL", "CELL-EVENT"}});
  }
  return aux;
}

// A variable's type and shape as the recipe has them: as usual, of another
// type, with a dimension fewer, up to four more, or one replaced.
void vary(Recipe& r, Variable& v, const std::vector<std::string>& dim_names) {
  if (dim_names.empty()) return;
  switch (r.choice(12)) {
    case 8: v.type = other_type(r); break;
    case 9:
      if (!v.dims.empty()) v.dims.erase(v.dims.begin() + r.choice(static_cast<int>(v.dims.size())));
      break;
    case 10:
      for (int n = 1 + r.choice(4); n > 0; --n)
        v.dims.push_back(dim_names[static_cast<std::size_t>(r.choice(static_cast<int>(dim_names.size())))]);
      break;
    case 11:
      if (v.dims.empty()) break;
      v.dims[static_cast<std::size_t>(r.choice(static_cast<int>(v.dims.size())))] =
          dim_names[static_cast<std::size_t>(r.choice(static_cast<int>(dim_names.size())))];
      break;
    default: break;
  }
}

// The header values and the variables of the file.
Plan plan_header(Recipe& r, int ftype) {
  Plan p;
  p.ftype = ftype;
  p.sdate = r.integer(2019185);
  p.stime = r.integer(0);
  p.tstep = r.integer(std::array<int, 4>{10000, 0, -10000, 240000}[static_cast<std::size_t>(r.choice(4))]);
  p.ncols = r.extent(4);
  p.nrows = r.extent(3);
  p.nlays = r.extent(std::array<int, 4>{2, 1, 100, 101}[static_cast<std::size_t>(r.choice(4))]);
  p.nthik = r.extent(1);
  p.gdtyp = r.integer(std::array<int, 8>{2, 1, 3, 5, 6, 7, 8, 11}[static_cast<std::size_t>(r.choice(8))]);
  if (p.gdtyp == 6) p.grid[0] = 1;
  if (p.gdtyp == 5) p.grid[0] = 17;
  for (double& g : p.grid) g = r.real(g);
  p.vgtyp = r.integer(std::array<int, 4>{2, NOVALUE3, 7, 9}[static_cast<std::size_t>(r.choice(4))]);
  const int nlevels = std::clamp(p.nlays, 0, MAXLAYS3) + 1;
  for (int k = 0; k < nlevels; ++k) p.levels.push_back(1.0f - 0.005f * static_cast<float>(k));
  if (r.now_and_then()) p.levels[static_cast<std::size_t>(r.choice(nlevels))] = static_cast<float>(r.number());

  if (ftype == DCTNRY3) {
    for (const EntryVariable& e : dictionary_variables()) p.vars.push_back({e.name, e.type, e.dims});
  } else {
    int count = std::array<int, 16>{
        2, 1, 0, 3, 2, 1, 2, 3, 4, 2, 1, 2, 20, 2, 2048, 2049}[static_cast<std::size_t>(r.choice(16))];
    if (ftype == PTRFLY3 && count < 3) count = 3;
    for (int v = 0; v < count; ++v) {
      Variable var;
      // Odd names among the first few (many equal names would only make
      // the description check log every equal pair).
      const int k = v < 8 ? r.choice(32) : 0;
      if (ftype == PTRFLY3 && v < 3)
        var.name = VAR_NAMES[3 + v];
      else if (k < static_cast<int>(std::size(VAR_NAMES)) && k > 0)
        var.name = VAR_NAMES[k];
      else
        var.name = v < 2 ? VAR_NAMES[v] : "V" + std::to_string(v + 1);
      var.type = r.now_and_then() ? std::array<nc_type, 4>{NC_DOUBLE, NC_INT, NC_BYTE,
                                                           NC_SHORT}[static_cast<std::size_t>(r.choice(4))]
                                  : NC_FLOAT;
      var.dims = data_dims(ftype);
      p.vars.push_back(var);
    }
  }
  p.nvars = r.integer(static_cast<int>(p.vars.size()));
  return p;
}

// The size of the dimension that a header value gives; fixed dimensions
// are at least 1 (0 would make a second unlimited one).
std::size_t dim_size(Recipe& r, long long value) {
  if (r.now_and_then()) return 1 + static_cast<std::size_t>(r.choice(6));
  if (value < 1) return 1;
  return static_cast<std::size_t>(std::min<long long>(value, UINT32_MAX - 4));
}

// ---------------------------------------------------------------- writing the file

class FileWriter {
 public:
  FileWriter(Recipe& r, Plan& p, int ncid) : r_(r), p_(p), ncid_(ncid) {}

  void global_attributes() {
    const Plan& p = p_;
    put("VANTA_VERSION", text_att("fuzz", 4));
    put("EXEC_ID", text_att("fuzz run", DESCLEN3));
    put("FTYPE", int_att(p.ftype));
    for (const char* n : {"CDATE", "WDATE"}) put(n, int_att(2019185));
    for (const char* n : {"CTIME", "WTIME"}) put(n, int_att(120000));
    put("SDATE", int_att(p.sdate));
    put("STIME", int_att(p.stime));
    put("TSTEP", int_att(p.tstep));
    put("NTHIK", int_att(p.nthik));
    put("NCOLS", int_att(p.ncols));
    put("NROWS", int_att(p.nrows));
    put("NLAYS", int_att(p.nlays));
    put("NVARS", int_att(p.nvars));
    put("GDTYP", int_att(p.gdtyp));
    for (int i = 0; i < 9; ++i) put(GRID_NAMES[i], double_att(p.grid[i]));
    put("VGTYP", int_att(p.vgtyp));
    put("VGTOP", {NC_FLOAT, {p.vgtop}, {}});
    put("VGLVLS",
        {NC_FLOAT,
         std::vector<double>(p.levels.begin(), p.levels.begin() + std::min<std::size_t>(p.levels.size(), MAXLAYS3)),
         {}});
    put("GDNAM", text_att(p.gdnam, NAMLEN3));
    put("UPNAM", text_att("FUZZ", NAMLEN3));
    std::string list;
    for (const Variable& v : p.vars) list += pad(v.name, NAMLEN3).substr(0, NAMLEN3);
    if (!list.empty() || r_.now_and_then()) put("VAR-LIST", text_att(list, list.size()));
    put("FILEDESC", text_att("fuzzed header", MAXDESC3 * DESCLEN3));
    put("HISTORY", text_att("", MAXDESC3 * DESCLEN3));
  }

  void dimensions() {
    Plan& p = p_;
    const bool unlimited = p.tstep > 0 || p.ftype == KFEVNT3 || p.ftype == DCTNRY3;
    if (p.ftype == DCTNRY3) record_ = "FINDX3";
    switch (r_.choice(8)) {
      case 5: define(record_.c_str(), 1 + static_cast<std::size_t>(r_.choice(3))); break;
      case 6: define(record_.c_str(), 0); break;
      case 7: break;
      default: define(record_.c_str(), unlimited ? 0 : (p.tstep == 0 ? 1 : 2)); break;
    }
    define("DATE-TIME", r_.now_and_then() ? static_cast<std::size_t>(r_.choice(7)) + 1 : (p.ftype == KFEVNT3 ? 5 : 2));
    define("LAY", dim_size(r_, p.nlays));
    define("VAR", dim_size(r_, std::max<long long>(p.nvars, 1)));
    for (const auto& [name, size] : type_dims(p))
      if (!r_.now_and_then()) define(name.c_str(), dim_size(r_, size));
  }

  void variables() {
    Plan& p = p_;
    const bool event = p.ftype == KFEVNT3;
    Variable tflag{p.ftype == DCTNRY3 ? "FLAG" : "TFLAG", NC_INT, {"TSTEP", "VAR", "DATE-TIME"}};
    if (event) tflag.dims = {"TSTEP", "DATE-TIME"};
    if (p.ftype == DCTNRY3) tflag.dims = {record_};
    if (!r_.now_and_then()) {
      vary(r_, tflag, names_);
      tflag_ = define_var(tflag);
      put_text(tflag_, "units", event ? "<YYYYDDD,HHMMSS," : "<YYYYDDD,HHMMSS>");
    }
    for (Variable aux : auxiliaries(p.ftype)) {
      if (r_.now_and_then()) continue;
      vary(r_, aux, names_);
      define_var(aux);
    }
    for (Variable& v : p.vars) {
      vary(r_, v, names_);
      const int id = define_var(v);
      if (id < 0) continue;
      ids_.push_back({id, &v});
      put_text(id, "long_name", pad(v.name, NAMLEN3));
      if (!r_.now_and_then()) put_attribute(r_, ncid_, id, "units", text_att("ppmV", NAMLEN3));
      put_attribute(r_, ncid_, id, "var_desc", text_att("fuzzed variable", DESCLEN3));
      if (p.ftype == TSRIES3) extra_attributes(id);
    }
  }

  // A few records: flags (as a writer would set them, or not) and values.
  void records() {
    const int n = std::array<int, 4>{2, 0, 1, 3}[static_cast<std::size_t>(r_.choice(4))];
    const auto record = p_.dims.find(record_);
    if (record == p_.dims.end()) return;
    const std::size_t available = record->second == 0 ? 4 : record->second;
    for (int rec = 0; rec < n && static_cast<std::size_t>(rec) < available; ++rec) {
      int date = p_.sdate, time = p_.stime;
      if (p_.tstep != 0 && std::abs(p_.sdate) < 10000000 && std::abs(p_.stime) < 1000000)
        for (int k = 0; k < rec; ++k) nextime(date, time, p_.tstep);
      if (p_.tstep == 0) date = time = 0;
      if (tflag_ >= 0) write_flags(rec, date, time);
      for (const auto& [id, var] : ids_) write_values(id, *var, rec);
    }
  }

 private:
  void put(const char* name, Attribute a) { put_attribute(r_, ncid_, NC_GLOBAL, name, std::move(a)); }
  void put_text(int varid, const char* name, std::string_view text) {
    if (varid >= 0) nc_put_att_text(ncid_, varid, name, text.size(), text.data());
  }

  void define(const char* name, std::size_t size) {
    int id = -1;
    if (nc_def_dim(ncid_, name, size, &id) != NC_NOERR) return;
    p_.dims[name] = size;
    dim_ids_[name] = id;
    names_.push_back(name);
  }

  int define_var(const Variable& v) {
    std::vector<int> dims;
    for (const std::string& d : v.dims) {
      const auto it = dim_ids_.find(d);
      if (it == dim_ids_.end()) return -1;
      dims.push_back(it->second);
    }
    int id = -1;
    if (nc_def_var(ncid_, v.name.c_str(), v.type, static_cast<int>(dims.size()), dims.data(), &id) != NC_NOERR)
      return -1;
    shapes_[id] = v.dims;
    if (!v.dims.empty() && p_.dims[v.dims[0]] == 0) p_.record_bytes += values_per_record(id) * 8;
    return id;
  }

  // Values of one record of the variable (beyond its outermost dimension),
  // at most 2^40.
  long long values_per_record(int id) {
    long long n = 1;
    const std::vector<std::string>& dims = shapes_[id];
    for (std::size_t i = 1; i < dims.size(); ++i) {
      const long long size = static_cast<long long>(std::max<std::size_t>(p_.dims[dims[i]], 1));
      n = n > (1LL << 40) / size ? 1LL << 40 : n * size;
    }
    return n;
  }

  // natts and the named reals that follow var_desc on a type-7 variable.
  void extra_attributes(int id) {
    const int count = r_.choice(24);
    int natts = count;
    if (r_.now_and_then()) natts = r_.integer(count);
    put_attribute(r_, ncid_, id, "natts", int_att(natts));
    for (int i = 0; i < count; ++i) {
      std::string name = "EXTRA" + std::to_string(i);
      if (r_.now_and_then()) name = std::string(1 + static_cast<std::size_t>(r_.choice(NC_MAX_NAME)), 'N');
      put_attribute(r_, ncid_, id, name.c_str(), {NC_FLOAT, {static_cast<double>(i) / 2}, {}});
    }
  }

  void write_flags(int rec, int date, int time) {
    const std::vector<std::string>& dims = shapes_[tflag_];
    const long long n = values_per_record(tflag_);
    if (dims.empty() || dims[0] != record_ || n > (1 << 16)) return;
    std::vector<std::size_t> start(dims.size(), 0), count(dims.size(), 1);
    for (std::size_t i = 1; i < dims.size(); ++i) count[i] = std::max<std::size_t>(p_.dims[dims[i]], 1);
    start[0] = static_cast<std::size_t>(rec);
    std::vector<int> flags(static_cast<std::size_t>(n));
    const int style = r_.choice(4);
    for (std::size_t i = 0; i < flags.size(); ++i) {
      switch (style) {
        case 0: flags[i] = i % 2 ? time : date; break;
        case 1: flags[i] = 0; break;
        case 2: flags[i] = r_.integer(i % 2 ? time : date); break;
        default: flags[i] = i % 2 ? time : (date == INT_MAX ? 0 : date + 1); break;
      }
    }
    nc_put_vara_int(ncid_, tflag_, start.data(), count.data(), flags.data());
  }

  void write_values(int id, const Variable& v, int rec) {
    const std::vector<std::string>& dims = shapes_[id];
    if (dims.empty() || dims[0] != record_ || r_.now_and_then()) return;
    const long long n = values_per_record(id);
    if (n > (1 << 16)) return;
    std::vector<std::size_t> start(dims.size(), 0), count(dims.size(), 1);
    for (std::size_t i = 1; i < dims.size(); ++i) count[i] = std::max<std::size_t>(p_.dims[dims[i]], 1);
    start[0] = static_cast<std::size_t>(rec);
    std::vector<double> values(static_cast<std::size_t>(n));
    const double base = r_.now_and_then() ? r_.number() : rec;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = base + 0.001 * static_cast<double>(i % 1000);
    if (v.type == NC_CHAR) return;
    nc_put_vara_double(ncid_, id, start.data(), count.data(), values.data());
  }

  Recipe& r_;
  Plan& p_;
  int ncid_;
  std::map<std::string, int> dim_ids_;
  std::vector<std::string> names_;
  std::map<int, std::vector<std::string>> shapes_;
  std::vector<std::pair<int, Variable*>> ids_;
  int tflag_ = -1;
  std::string record_ = "TSTEP";  // the record dimension
};

const int FORMATS[] = {NC_CLASSIC_MODEL, NC_64BIT_OFFSET, NC_64BIT_DATA};

// Writes the file the recipe describes; false when netCDF refuses it.
bool write_file(Recipe& r, Plan& p, const std::string& path) {
  int ncid = -1;
  if (nc_create(path.c_str(), NC_CLOBBER | FORMATS[r.choice(3)], &ncid) != NC_NOERR) return false;
  int old_fill = 0;
  nc_set_fill(ncid, NC_NOFILL, &old_fill);
  FileWriter w(r, p, ncid);
  w.global_attributes();
  w.dimensions();
  w.variables();
  // Room in the header, so that a stamp on opening for writing never moves
  // the (possibly huge, sparse) data.
  if (nc__enddef(ncid, 16384, 4, 0, 4) != NC_NOERR) {
    nc_abort(ncid);
    return false;
  }
  w.records();
  return nc_close(ncid) == NC_NOERR;
}

// ---------------------------------------------------------------- driving the library

constexpr const char* LNAME = "FUZZ_FILE";

// The caller's description: the plan's, as a caller expecting this file
// would write it, sometimes differing in one field.
void describe(Recipe& r, const Plan& p) {
  FileDescription& d = FDESC3;
  d = FileDescription{};
  d.FTYPE = p.ftype;
  d.SDATE = p.sdate;
  d.STIME = p.stime;
  d.TSTEP = p.tstep;
  d.NCOLS = p.ncols;
  d.NROWS = p.nrows;
  d.NLAYS = p.nlays;
  d.NTHIK = p.nthik;
  d.GDTYP = p.gdtyp;
  double* grid[9] = {&d.P_ALP, &d.P_BET, &d.P_GAM, &d.XCENT, &d.YCENT, &d.XORIG, &d.YORIG, &d.XCELL, &d.YCELL};
  for (int i = 0; i < 9; ++i) *grid[i] = p.grid[i];
  d.VGTYP = p.vgtyp;
  d.VGTOP = p.vgtop;
  std::copy_n(p.levels.begin(), std::min(p.levels.size(), d.VGLVLS.size()), d.VGLVLS.begin());
  d.GDNAM = pad(p.gdnam, NAMLEN3);
  d.NVARS = std::clamp(p.nvars, -1, MXVARS3);
  for (std::size_t v = 0; v < MXVARS3; ++v) {
    const bool planned = v < p.vars.size();
    d.VNAME[v] = pad(planned ? p.vars[v].name : "V" + std::to_string(v + 1), NAMLEN3).substr(0, NAMLEN3);
    d.UNITS[v] = pad("ppmV", NAMLEN3);
    d.VDESC[v] = pad("fuzzed variable", DESCLEN3);
    d.VTYPE[v] = planned ? static_cast<int>(p.vars[v].type) : M3REAL;
  }
  for (std::string& line : d.FDESC) line = pad("", DESCLEN3);
  switch (r.choice(16)) {
    case 1: d.FTYPE = r.integer(GRDDED3); break;
    case 2: d.TSTEP = r.integer(d.TSTEP); break;
    case 3: d.STIME = d.STIME < INT_MAX - 3000 ? d.STIME + 3000 : 0; break;
    case 4: d.NCOLS = r.integer(d.NCOLS); break;
    case 5: d.NLAYS = r.integer(d.NLAYS); break;
    case 6: d.NTHIK = r.integer(d.NTHIK); break;
    case 7: d.P_ALP = r.real(d.P_ALP + 1e-5); break;
    case 8: d.VGLVLS[static_cast<std::size_t>(r.choice(MAXLAYS3 + 1))] = static_cast<float>(r.number()); break;
    case 9: d.VGTOP = static_cast<float>(r.number()); break;
    case 10: d.GDNAM = pad("OTHER", NAMLEN3); break;
    case 11:
      d.VNAME[0] = pad(VAR_NAMES[r.choice(static_cast<int>(std::size(VAR_NAMES)))], NAMLEN3).substr(0, NAMLEN3);
      break;
    case 12: d.VTYPE[0] = r.integer(M3DBLE); break;
    case 13: d.NVARS = r.integer(d.NVARS); break;
    case 14: d.NROWS = r.integer(d.NROWS); break;
    case 15: d.VGTYP = r.integer(d.VGTYP); break;
    default: break;
  }
}

// A product of magnitudes, saturating.
long long product(std::initializer_list<long long> factors) {
  long long n = 1;
  for (long long f : factors) n = times(n, f == LLONG_MIN ? LLONG_MAX : std::llabs(f));
  return n;
}

// The boundary ring's cells, as the store counts them.
long long ring(const FileDescription& d) {
  return times(times(2, std::llabs(d.NTHIK)), static_cast<long long>(d.NCOLS) + d.NROWS + 2LL * d.NTHIK);
}

// Values of one layer-stack of one variable for the description's type
// (NLAYS x HSIZE3, as the caller of interp3 computes it).
long long step_values(const FileDescription& d) {
  switch (d.FTYPE) {
    case BNDARY3: return times(ring(d), d.NLAYS);
    case CUSTOM3: return times(d.NCOLS, d.NLAYS);
    default: return times(times(d.NCOLS, d.NROWS), d.NLAYS);
  }
}

// The largest number of values one variable of one record can have for
// the description, whatever its type.
long long type_cells(const FileDescription& d) {
  return std::max({product({d.NCOLS, d.NROWS, d.NLAYS}), product({ring(d), d.NLAYS}), product({d.NCOLS}),
                   product({d.NROWS}), product({d.NLAYS})});
}

// An upper bound of the words of a write3 buffer for the description: the
// largest auxiliary lists of any type and every variable at two words.
long long write_words(const FileDescription& d) {
  const long long cells = type_cells(d);
  if (cells > WRITE_LIMIT) return LLONG_MAX;
  const long long lists = 16 * (std::llabs(d.NCOLS) + std::llabs(d.NROWS) + 1);
  return lists + 2 * std::clamp(d.NVARS, 1, MXVARS3) * cells;
}

// Bytes netCDF fills (at most) when the store creates a file for the
// description: the fixed-size variables of a file without an unlimited
// record dimension, and the event lists of a KFEVNT3 file.
long long creation_fill(const FileDescription& d) {
  const long long fixed = d.TSTEP > 0 ? 0 : times(16 * std::clamp(d.NVARS, 0, MXVARS3), type_cells(d));
  return std::max(fixed, product({20, d.NROWS, d.NCOLS, std::max(d.NTHIK, 1)}));
}

class Driver {
 public:
  Driver(Recipe& r, const Plan& p, const std::string& path) : r_(r), p_(p), path_(path) {}

  void run(int status) {
    open(status);
    for (int step = 0; step < 6 && r_.remaining() > 0; ++step) {
      switch (r_.choice(6)) {
        case 0: open(status_choice()); break;
        case 1: (void)desc3(LNAME); break;
        case 2: read(); break;
        case 3: write(); break;
        case 4: (void)close3(LNAME); break;
        default: read(); break;
      }
    }
  }

  int status_choice() {
    const int k = r_.choice(8);
    return k < 5 ? k + 1 : std::array<int, 3>{0, 6, -1}[static_cast<std::size_t>(k - 5)];
  }

 private:
  void open(int status) {
    describe(r_, p_);
    const bool creates = status == FSCREA3 || ((status == FSNEW3 || status == FSUNKN3) && !exists());
    if (creates && creation_fill(FDESC3) > FILL_LIMIT) return;
    if (vanta::open3(LNAME, status, "FUZZ")) {
      created_ |= creates;
      (void)desc3(LNAME);
    }
  }

  bool exists() const {
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
  }

  // The times of a read: a step of the file, a point between two steps, or
  // any date and time.
  void when(const FileDescription& d, int& date, int& time) {
    date = d.SDATE;
    time = d.STIME;
    const int k = r_.choice(6);
    if (k == 5) {
      date = r_.integer(date);
      time = r_.integer(time);
      return;
    }
    if (d.TSTEP == 0 || std::abs(date) >= 10000000 || std::abs(time) >= 1000000) return;
    for (int i = 0; i < k % 4; ++i) nextime(date, time, d.TSTEP);
    if (k == 4) nextime(date, time, d.TSTEP / 2);
  }

  void read() {
    const bool described = desc3(LNAME);
    const FileDescription d = FDESC3;
    if (!described && r_.choice(2)) return;
    const int nvars = std::clamp(d.NVARS, 0, MXVARS3);
    const std::string vname = nvars > 0 ? d.VNAME[static_cast<std::size_t>(r_.choice(nvars))] : "O3";
    int date = 0, time = 0;
    when(d, date, time);
    const long long values = step_values(d);
    if (std::llabs(values) > READ_LIMIT) return;
    if (r_.choice(2) == 0) {
      const int bsize = static_cast<int>(values) + (r_.now_and_then() ? 1 : 0);
      std::vector<double> buffer(static_cast<std::size_t>(std::max(std::abs(bsize), 1)));
      (void)interp3(LNAME, vname, "FUZZ", date, time, bsize, buffer.data());
      return;
    }
    // A window: the whole grid, one cell, or bounds from the edges.
    int lo[3] = {1, 1, 1};
    int hi[3] = {d.NCOLS, d.NROWS, d.NLAYS};
    if (d.FTYPE == BNDARY3) {
      hi[0] = static_cast<int>(std::clamp<long long>(ring(d), INT_MIN, INT_MAX));
      hi[1] = 1;
    }
    if (r_.choice(2)) {
      for (int i = 0; i < 3; ++i) {
        lo[i] = r_.integer(1);
        hi[i] = r_.choice(2) ? lo[i] : r_.integer(hi[i]);
      }
    }
    long long cells = 1;
    for (int i = 0; i < 3; ++i)
      cells = product({cells, std::max<long long>(1, static_cast<long long>(hi[i]) - lo[i] + 1)});
    if (cells > READ_LIMIT) return;
    std::vector<double> buffer(static_cast<std::size_t>(cells));
    (void)interpx(LNAME, vname, "FUZZ", lo[0], hi[0], lo[1], hi[1], lo[2], hi[2], date, time, buffer.data());
  }

  void write() {
    (void)desc3(LNAME);
    const FileDescription d = FDESC3;
    const long long words = write_words(d);
    if (words > WRITE_LIMIT || (!created_ && p_.record_bytes > FILL_LIMIT)) return;
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(words) + 1);
    const std::uint32_t seed = static_cast<std::uint32_t>(r_.choice(256));
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = seed * 2654435761u + static_cast<std::uint32_t>(i);
    int date = d.SDATE, time = d.STIME;
    if (d.TSTEP != 0 && std::abs(date) < 10000000 && std::abs(time) < 1000000)
      for (int k = r_.choice(4); k > 0; --k) nextime(date, time, d.TSTEP);
    const int nvars = std::clamp(d.NVARS, 0, MXVARS3);
    std::string vname(ALLVAR3);
    if (nvars > 0 && r_.choice(2)) vname = d.VNAME[static_cast<std::size_t>(r_.choice(nvars))];
    if (d.FTYPE == DCTNRY3) vname = r_.choice(2) ? "ENTRY" : "FUZZ_FILE";
    (void)write3(LNAME, vname, date, time, buffer.data());
  }

  Recipe& r_;
  const Plan& p_;
  const std::string& path_;
  bool created_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratch("header.nc");
  FuzzedDataProvider in(data, size);
  Recipe r(in);
  // The choices of the run come first, so that a seed of three bytes picks
  // them: the file type, the open status, the header-check switch.
  const int ftype = FILE_TYPES[r.choice(static_cast<int>(std::size(FILE_TYPES)))];
  const int status = 1 + r.choice(5);
  const char* checks = std::array<const char*, 4>{"Y", "N", nullptr, "maybe"}[static_cast<std::size_t>(r.choice(4))];
  Plan plan = plan_header(r, ftype);
  if (!write_file(r, plan, path)) return 0;

  if (checks)
    setenv("VANTA_CHECK_HEADERS", checks, 1);
  else
    unsetenv("VANTA_CHECK_HEADERS");
  setenv(LNAME, path.c_str(), 1);
  fuzz::reset();
  Driver(r, plan, path).run(status);
  vanta::shut3();
  return 0;
}
