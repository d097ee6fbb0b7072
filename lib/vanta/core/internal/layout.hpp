// The per-file-type layout: for every file type its dimensions, the number
// of values of one layer of one variable (HSIZE3), its auxiliary variables
// (name, type, dimensions, role, place in a writer's buffer, message texts)
// and the shape of its data variables.  Creation, header reading, reading,
// writing, the buffered store and the native binary layer all take the
// layout from here.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vanta::layout {

// The value type of an auxiliary variable, as the file stores it.
enum class ValueType {
  Int,     // 32-bit integers
  Real,    // 32-bit reals
  Double,  // 64-bit reals
};

// A short list held in place, so that the table of file types is a
// constant that the compiler can check.  Holds at most N items.
template <class T, std::size_t N>
class List {
 public:
  constexpr List() = default;
  constexpr List(std::initializer_list<T> values) {
    for (const T& v : values) items_[count_++] = v;  // more than N: not a constant
  }
  constexpr std::size_t size() const { return count_; }
  constexpr bool empty() const { return count_ == 0; }
  constexpr const T& operator[](std::size_t i) const { return items_[i]; }
  constexpr const T* begin() const { return items_; }
  constexpr const T* end() const { return items_ + count_; }

 private:
  T items_[N]{};
  std::size_t count_ = 0;
};

// A size taken from the description.
enum class Extent {
  One,     // 1
  Cols,    // NCOLS
  Rows,    // NROWS
  Thick,   // NTHIK
  Perim,   // the boundary ring: 2 x |NTHIK| x (NCOLS + NROWS + 2 x NTHIK)
  Layers,  // NLAYS
};

// The extents of one file.
struct Shape {
  long long ncols = 0, nrows = 0, nlays = 0, nthik = 0;
  long long size(Extent e) const;
};

// A dimension of a netCDF variable, outermost first: the record dimension
// TSTEP, the layer dimension LAY, or one of the type's own dimensions.
struct Axis {
  enum Kind { Record, Layer, Own } kind = Own;
  int own = 0;  // index into FileType::dims
};

// The dimensions of a variable, outermost first.
using Axes = List<Axis, 3>;

struct Dimension {
  const char* name = nullptr;
  Extent size = Extent::One;
};

struct Auxiliary {
  const char* name = nullptr;
  ValueType type = ValueType::Int;
  Axes axes;                            // outermost first
  int role = 0;                         // position in AUXID3, 1-based
  const char* open_failure = nullptr;   // logged when an opened file lacks it
  const char* write_failure = nullptr;  // logged (with the file's name) when its list cannot be written
};

struct FileType {
  int ftype = 0;
  List<Dimension, 3> dims;  // the type's own dimensions, in definition order
  List<Auxiliary, 9> aux;   // in definition order, which is also their order in a writer's buffer
  Axes data;                // data variable dimensions after TSTEP, outermost first
  Extent layer = Extent::Cols;     // HSIZE3: Cols, Rows, Perim, or Cols x Rows (layer_rows true)
  bool layer_rows = false;         // HSIZE3 is NCOLS x NROWS
  bool layer_at_creation = false;  // the creator records HSIZE3 (all but KFEVNT3)
  bool interpolated = false;       // readable by interp3()/interpx()
  bool bufferable = false;         // can be a BUFFERED file
  bool named_writes = false;       // write3() takes a single named variable
  const char* writer = nullptr;    // name of the per-type writer in messages
};

// The layout of a file type; nullptr for a type without one (DCTNRY3,
// DGRAPH3 and codes outside -3 .. 8).
const FileType* file_type(int ftype);

// The dimensions that every file type shares: the record dimension, the
// values of one time-step flag, the layers and the variables.
inline constexpr const char* RECORD_DIMENSION = "TSTEP";
inline constexpr const char* FLAG_DIMENSION = "DATE-TIME";
inline constexpr const char* LAYER_DIMENSION = "LAY";
inline constexpr const char* VARIABLE_DIMENSION = "VAR";

// Values of one time-step flag: date and time; an event's flag also holds
// its column, row and duration.
int flag_values(int ftype);

// One dimension of a variable, as a file has it or as the layout needs it:
// its name and length.  The record dimension may be longer than needed
// (the records read).
struct Dim {
  std::string name;
  long long length = 0;
  bool record = false;
};
using Dims = std::vector<Dim>;

// The dimensions, outermost first, that the layout needs of the type's data
// variables, of one of its auxiliary variables and of its flag variable
// TFLAG, for a file of `shape` with `nvars` variables and `records`
// records.
Dims data_dims(const FileType& type, const Shape& shape, long long records);
Dims aux_dims(const FileType& type, const Auxiliary& aux, const Shape& shape, long long records);
Dims flag_dims(int ftype, int nvars, long long records);

// Whether dimensions a file has are the ones needed: the same names in the
// same order, of the same lengths, the record dimension at least as long.
bool dims_agree(const Dims& found, const Dims& needed);

// The message for a variable of the file `lname` whose dimensions are not
// the ones its layout needs: the variable, what it has, what it needs.
std::string dims_message(std::string_view variable, std::string_view lname, const Dims& found, const Dims& needed);

// A count of a header or a description below zero: the number of
// variables, layers, columns or rows.  Every buffer, offset and dimension
// is sized from these, so such a file is refused.
struct NegativeCount {
  const char* name = nullptr;  // "NVARS", "NLAYS", "NCOLS", "NROWS"; nullptr when none is
  long long value = 0;
};
NegativeCount negative_count(long long nvars, const Shape& shape);

// The message for a header's negative count in the file `lname`.
std::string negative_count_message(const NegativeCount& count, std::string_view lname);

// The layer boundaries of NLAYS layers (NLAYS + 1), kept between 0 and
// `most` (a description holds MAXLAYS3 + 1 of them, a file's VGLVLS at most
// MAXLAYS3); any NLAYS of a header or a description is taken.
int layer_boundaries(int nlays, int most);

// The boundary ring's number of cells per layer (LLONG_MAX or LLONG_MIN
// when it is beyond 64 bits).
long long perimeter(long long ncols, long long nrows, long long nthik);

// Why a layer size cannot be used.
enum class SizeFault { None, NoLayout, Negative, TooLarge };

// HSIZE3 of a file type: the values of one layer of one variable, formed in
// 64 bits.  The store keeps HSIZE3 and the values of a whole variable step
// (NLAYS x HSIZE3) in 32-bit integers: sizes beyond that are refused with
// TooLarge, negative ones with Negative.
SizeFault layer_size(int ftype, const Shape& shape, long long& size);

// The message text for a refused size of the file `lname`.
std::string size_message(SizeFault fault, int ftype, const Shape& shape, std::string_view lname);

// Sizes of a netCDF variable's dimensions after the record, first index
// fastest: the hyperslab of one record (record count 1 appended).
std::vector<long long> record_counts(const Axes& axes, const FileType& type, const Shape& shape);

// The same into `counts` (room for 5), without allocating: the number of
// indices.  For the readers' per-request path.
int record_counts(const Axes& axes, const FileType& type, const Shape& shape, long long* counts);

// Words (4 bytes each) that the auxiliary list `index` takes in a writer's
// buffer, and the word at which it starts.
long long list_words(const FileType& type, std::size_t index, const Shape& shape);
long long list_start(const FileType& type, std::size_t index, const Shape& shape);

// The word at which the values follow the auxiliary lists.
long long values_start(const FileType& type, const Shape& shape);

}  // namespace vanta::layout
