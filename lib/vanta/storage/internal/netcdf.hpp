// netCDF files in the store's fixed layout, and the dictionary files that
// share their container.
#pragma once

#include <functional>
#include <memory>

#include "vanta/storage/internal/kind.hpp"

namespace vanta {

class Dictionary;
namespace nc {
class FileOwner;
}

// A netCDF file: its ids are the slot's (NCID3, TFLAGID3, VARID3, AUXID3).
// A file of type DCTNRY3 is a dictionary, which stores whole descriptions
// under entry names instead of time steps.
class NetcdfFile final : public StorageFile {
 public:
  explicit NetcdfFile(int fid);
  ~NetcdfFile() override;

  bool header_checked() const override { return true; }
  Outcome open(const OpenRequest& request) override;
  Outcome create(const std::string& path, std::string_view pgname) override;
  Outcome abandon() override;
  Outcome describe(std::string_view fname) override;
  Outcome exec_id(std::string& text) override;
  std::string access_line(const std::string& access) const override;
  VerticalGrid vertical_grid(bool with_top) override;
  WindowReach window_reach() const override { return WindowReach::any_window; }
  Outcome read_flags(int vid, int record, int flag[2], const FlagRequest& request) override;
  Outcome read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) override;
  bool stores_entries() const override;
  Outcome write_entry(std::string_view name) override;
  Outcome write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int size,
                       const void* buffer) override;
  Outcome write_window(int vid, const int flag[2], int irec, const int* start, const int* count, int rank,
                       const void* buffer) override;
  Outcome write_flags(int vid, const int flag[2], int irec) override;
  Outcome write_list(std::size_t aux, const int* start, const int* count, int rank, const void* words,
                     const char* routine) override;
  Outcome sync() override;
  CloseResult close() override;

  // The dictionary's entry names, made at the first use.
  Dictionary& dictionary();

 private:
  // The id that reads `bytes` bytes of a read-only file: the file's own,
  // opened with a read buffer the size of a window, or for large reads a
  // second one with a buffer the size of a large read.
  int read_id(std::size_t bytes);
  void close_bulk();

  std::unique_ptr<Dictionary> dictionary_;
  std::string path_;      // the file opened
  bool read_only_ = false;  // opened read-only and not volatile
  std::unique_ptr<nc::FileOwner> bulk_;  // the id for large reads, once opened
  bool bulk_tried_ = false;
};

// Number of indices of the data variables of a file type (record included).
int data_rank(int ftype);

// The log lines of a failed write, for the files of the layout whatever
// library writes them (`id`: the library's id of the file; hyperslabs first
// index fastest), as a failed outcome: one variable's values, a variable of
// an "ALL" request (`offset`: its first word in the buffer), a flag pair,
// an auxiliary list of the per-type writer `routine`.
Outcome variable_write_failed(int fid, int vid, int status, int id, const int* start, const int* count, int rank);
Outcome all_write_failed(int fid, int vid, int status, int id, const int* start, const int* count, int rank,
                         long long offset);
Outcome flag_write_failed(int fid, int vid, int status, int id, const int* start, const int* count);
Outcome list_write_failed(int fid, std::size_t aux, int status, const char* routine);

// The lines of a failed read of the layout's files, whatever library reads
// them: a flag pair (`lname`: the file's logical name in 16 characters;
// its warnings only for a verbose request), one variable's values.
Outcome flag_read_failed(int status, const std::string& lname, const FlagRequest& request);
Outcome values_read_failed(int status, const VariableSlot& v, const FileSlot& s);

// Writes a whole record of the file's data variables from `buffer`, for
// the files of the layout whatever library writes them: variable `vid`, or
// with `vid` < 1 every variable in turn (`size` values each) with its
// flags, then the sync of a volatile file.  `put` writes one variable's
// values from the words given and returns the library's status; `id` is
// the library's id of the file for the failure lines.  Each outcome is
// agreed by every process that shares the file; a process whose own call
// succeeded fails without a line of its own.
Outcome write_layout_record(StorageFile& file, int id, int vid, const int flag[2], int irec, const int* start,
                            const int* count, int size, const void* buffer,
                            const std::function<int(const VariableSlot&, const unsigned char*)>& put);

// The header of a netCDF file read through netCDF alone, for a kind whose
// values go through another library (files shared by the processes of a
// parallel run): what desc3(), the open report and the description checks
// read, from a read-only netCDF id of the file.  While one of its calls
// runs, the slot's NCID3 holds that id; the calls reach no slot_file().
class HeaderView {
 public:
  explicit HeaderView(int fid) : file_(fid) {}
  ~HeaderView();
  HeaderView(const HeaderView&) = delete;
  HeaderView& operator=(const HeaderView&) = delete;

  // Reads the header of the file `request.path` into slot `fid` as a
  // read-only open does, and closes the file again; a failure with the
  // open's lines.
  static Outcome read_header(int fid, const OpenRequest& request);

  // Opens the file at `path` read-only for the calls below (once); a
  // failure carries the open's lines.
  Outcome open(const std::string& path);
  Outcome describe(std::string_view fname);
  Outcome exec_id(std::string& text);
  VerticalGrid vertical_grid(bool with_top);

 private:
  template <class Call>
  auto as_netcdf(Call&& call);

  NetcdfFile file_;
  int ncid_ = -1;
};

// Creates the netCDF file of slot `fid` at `path` with the leading global
// attributes shared by every file; then either the gridded layout of the
// description's type or, with `entries` set, the dictionary schema.  A
// failure leaves no file behind.
Outcome create_netcdf(int fid, const std::string& path, std::string_view pgname, bool entries);

}  // namespace vanta
