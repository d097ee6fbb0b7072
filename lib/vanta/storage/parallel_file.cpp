// Files shared by the processes of a parallel run: opening, the header,
// synchronising and closing.
#include <mpi.h>
#include <pnetcdf.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/communicator.hpp"
#include "vanta/storage/internal/parallel.hpp"

namespace vanta {

std::unique_ptr<StorageFile> make_parallel_file(int fid) { return std::make_unique<ParallelFile>(fid); }

ParallelFile::ParallelFile(int fid) : StorageFile(fid) {}

// A file left open (its slot released without close3) is let go here, on
// every process alike.
ParallelFile::~ParallelFile() {
  if (ncid_ >= 0) ncmpi_close(ncid_);
}

bool ParallelFile::exists(const std::string& file) const { return from_root(path_exists(file) ? 1 : 0) != 0; }

// A file another run is writing is not removed.
Outcome ParallelFile::remove(const std::string& file, int& error) {
  Outcome removed = lock(file);
  if (!removed.ok()) {
    error = EWOULDBLOCK;
    return removed;
  }
  error = from_root(parallel_rank() == 0 ? remove_file(file, removed) : 0);
  lock_.release();
  if (error != 0) removed.fail();
  return removed;
}

Outcome ParallelFile::lock(const std::string& path) {
  LockRefusal refusal;
  const bool mine = parallel_rank() != 0 || FileLock::acquire(path, lock_, refusal);
  if (all_agree(mine)) return {};
  lock_.release();
  if (mine) return Outcome::failure();
  return message({"File " + quoted(trim(slot().LNAME3)) + " is being written elsewhere (" +
                  lock_refusal_text(refusal) + "): " + path});
}

bool ParallelFile::agreed(bool ok) { return all_agree(ok); }

void ParallelFile::started(int records) {
  const FileSlot& s = slot();
  records_at_open_ = records_ = records;
  record_variables_.clear();
  settled_.clear();
  // Along the record dimension: every variable of a file with time steps
  // or events, the auxiliary lists that have a record index among them.
  if (s.TSTEP <= 0 && s.FTYPE != KFEVNT3) return;
  record_variables_.push_back(s.TFLAGID3);
  for (int v = 1; v <= s.NVARS; ++v) record_variables_.push_back(s.var(v).VARID3);
  if (const layout::FileType* type = layout::file_type(s.FTYPE))
    for (const layout::Auxiliary& a : type->aux)
      if (std::any_of(a.axes.begin(), a.axes.end(), [](const layout::Axis& x) { return x.kind == layout::Axis::Record; }))
        record_variables_.push_back(s.AUXID3[static_cast<std::size_t>(a.role - 1)]);
}

Outcome ParallelFile::open(const OpenRequest& request) {
  FileSlot& slot = this->slot();
  path_ = request.path;
  // Every process reads the header itself, through netCDF.
  Outcome opened = HeaderView::read_header(fid(), request);
  if (!all_agree(opened.ok())) return opened.fail();
  if (request.mode == 1 && !opened.add(lock(path_)).ok()) return opened;
  int status = ncmpi_open(parallel_comm(), path_.c_str(), request.mode == 1 ? NC_WRITE : NC_NOWRITE, MPI_INFO_NULL,
                          &ncid_);
  if (!all_agree(status == NC_NOERR)) {
    if (status != NC_NOERR)
      opened.add(data_library_failure("Error opening file at path-name:", status, slot.LNAME3)).add(message({path_}));
    opened.note(abandon());
    return opened.fail();
  }
  if (request.mode == 1) {
    // The program and the run that opened the file for writing, as a
    // serial open records them; values that no process writes are the
    // netCDF fill values.
    std::string history;
    for (const std::string& line : library_state().SCENLINES3) history += pad(line, DESCLEN3);
    const std::string upnam = pad(request.pgname, NAMLEN3);
    status = ncmpi_redef(ncid_);
    if (status == NC_NOERR) status = ncmpi_put_att_text(ncid_, NC_GLOBAL, "UPNAM", upnam.size(), upnam.data());
    if (status == NC_NOERR)
      status = ncmpi_put_att_text(ncid_, NC_GLOBAL, "HISTORY", history.size(), history.data());
    if (status == NC_NOERR) status = ncmpi_set_fill(ncid_, NC_FILL, nullptr);
    const int ended = ncmpi__enddef(ncid_, 0, 4, 0, 4);
    if (status == NC_NOERR) status = ended;
    if (status != NC_NOERR) opened.add(data_library_failure("Error opening history for update", status, slot.LNAME3));
  }
  MPI_Offset records = 0;
  int unlimited = -1;
  if (ncmpi_inq_unlimdim(ncid_, &unlimited) == NC_NOERR && unlimited >= 0) ncmpi_inq_dimlen(ncid_, unlimited, &records);
  started(static_cast<int>(records));
  slot.NCID3 = MPIFILE3;
  return opened;
}

Outcome ParallelFile::abandon() {
  if (ncid_ >= 0) ncmpi_close(ncid_);
  ncid_ = -1;
  header_.reset();
  lock_.release();
  return {};
}

HeaderView& ParallelFile::header(Outcome& noted) {
  if (!header_) {
    header_ = std::make_unique<HeaderView>(fid());
    noted.add(header_->open(path_));
  }
  return *header_;
}

Outcome ParallelFile::describe(std::string_view fname) {
  Outcome outcome;
  HeaderView& view = header(outcome);
  return outcome.add(view.describe(fname));
}

Outcome ParallelFile::exec_id(std::string& text) {
  Outcome outcome;
  HeaderView& view = header(outcome);
  return outcome.add(view.exec_id(text));
}

// The read path still writes its lines where they arise.
VerticalGrid ParallelFile::vertical_grid(bool with_top) {
  Outcome opened;
  HeaderView& view = header(opened);
  opened.write();
  return view.vertical_grid(with_top);
}

std::string ParallelFile::access_line(const std::string& access) const {
  return "PnetCDF ID:" + right(ncid_, 9) + "  opened as " + access + " by" + right(parallel_size(), 6) +
         " processes";
}

Outcome ParallelFile::sync() {
  int status = settle();
  if (status == NC_NOERR) status = ncmpi_sync(ncid_);
  // A header read before now would miss what was just written.
  header_.reset();
  if (all_agree(status == NC_NOERR)) return {};
  return message({"Error flushing netCDF file " + quoted(trim(slot().LNAME3)), "netCDF error number" + right(status, 9)});
}

CloseResult ParallelFile::close() {
  int status = settle();
  const int closed = ncmpi_close(ncid_);
  ncid_ = -1;
  header_.reset();
  lock_.release();
  if (status == NC_NOERR) status = closed;
  return CloseResult{all_agree(status == NC_NOERR), "netCDF", true, status};
}

}  // namespace vanta
