// Files shared by the processes of a parallel run: netCDF files in the
// store's layout, opened, created, written, read and closed by every
// process of the communicator given to init_mpi() at once, through
// PnetCDF (MPI-IO).  A file is the layout's own, which every serial reader
// reads unchanged: the header is defined by the same creator as a serial
// file's, with the same alignment and format, and the values no process
// wrote are the netCDF fill values a serial file holds.
//
// What the processes share is decided once for all of them: whether the
// file exists, its removal, the outcome of every open and creation.  Each
// call that reaches the file is collective: every process makes it, each
// with its own part (a whole record is written from rank 0's buffer, a
// window from each process's own; flags once, by rank 0).  A file written
// is locked by rank 0 for the whole run: its processes share it, another
// run (or program) that would write it is refused.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vanta/foundation/filelock.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/storage/internal/netcdf.hpp"

namespace vanta {

class ParallelFile final : public StorageFile {
 public:
  explicit ParallelFile(int fid);
  ~ParallelFile() override;

  bool header_checked() const override { return true; }
  bool agreed(bool ok) override;
  bool reads_together() const override { return true; }
  bool exists(const std::string& file) const override;
  Outcome remove(const std::string& file, int& error) override;
  // Rank 0 holds the lock for the run, taken when the file is opened or
  // created (lock()).
  Outcome lock_for_writing(const std::string&) override { return {}; }
  Outcome open(const OpenRequest& request) override;
  Outcome create(const std::string& path, std::string_view pgname) override;
  Outcome abandon() override;
  Outcome describe(std::string_view fname) override;
  Outcome exec_id(std::string& text) override;
  std::string access_line(const std::string& access) const override;
  VerticalGrid vertical_grid(bool with_top) override;
  Outcome read_flags(int vid, int record, int flag[2], const FlagRequest& request) override;
  Outcome read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) override;
  Outcome write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int size,
                       const void* buffer) override;
  Outcome write_window(int vid, const int flag[2], int irec, const int* start, const int* count, int rank,
                       const void* buffer) override;
  Outcome write_flags(int vid, const int flag[2], int irec) override;
  Outcome write_list(std::size_t aux, const int* start, const int* count, int rank, const void* words,
                     const char* routine) override;
  Outcome sync() override;
  CloseResult close() override;

  // One process's part of a write: START/COUNT outermost first and 0-based
  // over all of the variable's dimensions (an empty part has a count of 0).
  struct Part {
    std::vector<long long> start, count;
  };

 private:
  friend class ParallelCreation;

  // Rank 0 takes the write lock of the file at `path` for every process;
  // a failure on all of them, with rank 0's line, when another run holds
  // it.
  Outcome lock(const std::string& path);
  // The netCDF header of the file, opened on first use; a failed open is
  // noted in `noted`.
  HeaderView& header(Outcome& noted);
  // Writes each process's part of variable `varid` (of type `vtype`) in
  // record `record` (1-based); a record no part covers wholly is filled
  // first.  The library's status.
  int put(int varid, int vtype, int record, const Part& part, const void* values);
  // Fills every record written since the file was opened that no write
  // covered wholly, as a serial file holds them.
  int settle();
  // Whether record `record` of variable `varid` is a record of the file's
  // record dimension that this run made.
  bool tracked(int varid, int record) const;
  void started(int records);

  std::string path_;
  int ncid_ = -1;                            // PnetCDF's id, -1 when closed
  std::unique_ptr<HeaderView> header_;       // through netCDF, read-only
  FileLock lock_;                            // held by rank 0 while written
  std::vector<int> record_variables_;        // the variables along the record dimension
  int records_at_open_ = 0;                  // records the file had when it was opened
  int records_ = 0;                          // records it has now
  std::set<std::pair<int, int>> settled_;    // (variable, record) written wholly or filled
};

}  // namespace vanta
