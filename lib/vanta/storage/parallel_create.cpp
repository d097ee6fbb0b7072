// Creating a file shared by the processes of a parallel run: the header a
// serial creation writes, defined by the same creator through PnetCDF.
#include <mpi.h>
#include <pnetcdf.h>

#include <string>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/storage/internal/communicator.hpp"
#include "vanta/storage/internal/definer.hpp"
#include "vanta/storage/internal/parallel.hpp"

namespace vanta {
namespace {

static_assert(HeaderDefiner::GLOBAL == NC_GLOBAL && HeaderDefiner::SIZE_REFUSED == NC_EDIMSIZE);
static_assert(M3INT == NC_INT && M3REAL == NC_FLOAT && M3DBLE == NC_DOUBLE);

// The classic formats in the order they are tried: the run's own first
// (the classic format or, with VANTA_OFFSET_64, its 64-bit-offset
// variant), a larger one only when the file's variables do not fit.
constexpr int FORMATS[] = {0, NC_64BIT_OFFSET, NC_64BIT_DATA};
constexpr int FORMAT_COUNT = 3;

// The header through PnetCDF.  Definitions are each process's own until
// the end of define mode, where PnetCDF checks that they agree.
class ParallelDefiner final : public HeaderDefiner {
 public:
  // `probing`: a larger format is left to try, so that variables too large
  // for this one are not reported.
  ParallelDefiner(int fid, int ncid, bool probing) : fid_(fid), ncid_(ncid), probing_(probing) {}

  int put_text(int varid, const char* name, std::string_view text) override {
    return ncmpi_put_att_text(ncid_, varid, name, static_cast<MPI_Offset>(text.size()), text.data());
  }
  int put_ints(int varid, const char* name, const int* values, std::size_t n) override {
    return ncmpi_put_att_int(ncid_, varid, name, NC_INT, static_cast<MPI_Offset>(n), values);
  }
  int put_floats(int varid, const char* name, const float* values, std::size_t n) override {
    return ncmpi_put_att_float(ncid_, varid, name, NC_FLOAT, static_cast<MPI_Offset>(n), values);
  }
  int put_doubles(int varid, const char* name, const double* values, std::size_t n) override {
    return ncmpi_put_att_double(ncid_, varid, name, NC_DOUBLE, static_cast<MPI_Offset>(n), values);
  }
  int def_dim(const char* name, long long size, int& dimid) override {
    return ncmpi_def_dim(ncid_, name, size == UNLIMITED ? NC_UNLIMITED : static_cast<MPI_Offset>(size), &dimid);
  }
  int def_var(const char* name, int type, const std::vector<int>& dims, int& varid) override {
    return ncmpi_def_var(ncid_, name, static_cast<nc_type>(type), static_cast<int>(dims.size()), dims.data(), &varid);
  }
  // Fill mode as netCDF's default, the header and the variables aligned
  // as netCDF aligns them (PnetCDF's own alignment would move every
  // variable).
  int enddef() override {
    int status = ncmpi_set_fill(ncid_, NC_FILL, nullptr);
    if (status == NC_NOERR) status = ncmpi__enddef(ncid_, 0, 4, 0, 4);
    too_large_ = status == NC_EVARSIZE;
    return status;
  }
  // Rank 0 writes; the others take part with nothing.
  int put_values(int varid, const std::size_t* start, const std::size_t* count, const int* values) override {
    int ndims = 0;
    ncmpi_inq_varndims(ncid_, varid, &ndims);
    std::vector<MPI_Offset> s(start, start + ndims), c(count, count + ndims);
    if (parallel_rank() != 0) c.assign(static_cast<std::size_t>(ndims), 0);
    return ncmpi_put_vara_int_all(ncid_, varid, s.data(), c.data(), values);
  }
  int sync() override { return ncmpi_sync(ncid_); }
  Outcome failure(int status, std::string_view message) const override {
    if (probing_ && status == NC_EVARSIZE) return Outcome::failure();
    return data_library_failure(std::string(message), status, open_file_table().slot(fid_).LNAME3);
  }

  bool too_large() const { return too_large_; }

 private:
  int fid_;
  int ncid_;
  bool probing_;
  bool too_large_ = false;
};

}  // namespace

Outcome ParallelFile::create(const std::string& path, std::string_view pgname) {
  FileSlot& slot = this->slot();
  path_ = path;
  if (FDESC3.FTYPE == DCTNRY3)
    return message({"Dictionary files are not shared by the processes of a parallel run: " + slot.LNAME3});
  Outcome outcome;
  const layout::FileType* type = layout::file_type(FDESC3.FTYPE);
  if (type && !outcome.add(settle_layer_size(fid(), *type, path)).ok()) return outcome;

  for (int f = creates_64bit_offsets(outcome) ? 1 : 0; f < FORMAT_COUNT; ++f) {
    const int status = ncmpi_create(parallel_comm(), path.c_str(), NC_NOCLOBBER | FORMATS[f], MPI_INFO_NULL, &ncid_);
    if (status != NC_NOERR) {
      ncid_ = -1;
      return outcome.fail(data_library_failure("Error creating netCDF file", status, slot.LNAME3))
          .add(message({path}));
    }
    if (!outcome.add(lock(path)).ok()) {
      ncmpi_abort(ncid_);
      ncid_ = -1;
      return outcome;
    }
    ParallelDefiner definer(fid(), ncid_, f + 1 < FORMAT_COUNT);
    Outcome defined = define_leading_attributes(fid(), definer);
    if (defined.ok()) defined.add(define_gridded_layout(fid(), type, pgname, definer));
    // The lines of a failure are kept; a format found too small for the
    // variables fails quietly while a larger one is left to try.
    for (const Block& b : defined.blocks()) outcome.add(b);
    if (all_agree(defined.ok())) {
      started(0);
      slot.NCID3 = MPIFILE3;
      return outcome;
    }
    // A file still being defined is removed by the abort; one that failed
    // later is removed by rank 0.
    ncmpi_abort(ncid_);
    ncid_ = -1;
    if (parallel_rank() == 0 && path_exists(path)) remove_file(path);
    lock_.release();
    MPI_Barrier(parallel_comm());
    if (!definer.too_large()) return outcome.fail();
  }
  return outcome.fail();
}

}  // namespace vanta
