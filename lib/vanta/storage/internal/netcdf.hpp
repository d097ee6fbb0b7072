// netCDF files in the store's fixed layout, and the dictionary files that
// share their container.
#pragma once

#include <memory>

#include "vanta/storage/internal/kind.hpp"

namespace vanta {

class Dictionary;

// A netCDF file: its ids are the slot's (NCID3, TFLAGID3, VARID3, AUXID3).
// A file of type DCTNRY3 is a dictionary, which stores whole descriptions
// under entry names instead of time steps.
class NetcdfFile final : public StorageFile {
 public:
  explicit NetcdfFile(int fid);
  ~NetcdfFile() override;

  bool header_checked() const override { return true; }
  bool open(const OpenRequest& request) override;
  bool create(const std::string& path, std::string_view pgname) override;
  void abandon() override;
  bool describe(std::string_view fname) override;
  Failure exec_id(std::string& text) override;
  std::string access_line(const std::string& access) const override;
  VerticalGrid vertical_grid(bool with_top) override;
  bool read_flags(int vid, int record, int flag[2], const FlagRequest& request) override;
  bool read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) override;
  bool stores_entries() const override;
  bool write_entry(std::string_view name) override;
  bool write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int size,
                    const void* buffer) override;
  bool write_window(int vid, const int flag[2], int irec, const int* start, const int* count, int rank,
                    const void* buffer) override;
  bool write_flags(int vid, const int flag[2], int irec) override;
  bool write_list(std::size_t aux, const int* start, const int* count, int rank, const void* words,
                  const char* routine) override;
  Failure sync() override;
  CloseResult close() override;

  // The dictionary's entry names, made at the first use.
  Dictionary& dictionary();

 private:
  std::unique_ptr<Dictionary> dictionary_;
};

// Creates the netCDF file of slot `fid` at `path` with the leading global
// attributes shared by every file; then either the gridded layout of the
// description's type or, with `entries` set, the dictionary schema.  A
// failure leaves no file behind.
bool create_netcdf(int fid, const std::string& path, std::string_view pgname, bool entries);

}  // namespace vanta
