// netCDF files in the store's fixed layout, and the dictionary files that
// share their container.
#pragma once

#include "vanta/storage/internal/kind.hpp"

namespace vanta {

class NetcdfKind : public StorageKind {
 public:
  int marker() const override { return 0; }
  bool header_checked() const override { return true; }
  bool open(int fid, const OpenRequest& request) const override;
  bool create(int fid, const std::string& path, std::string_view pgname) const override;
  void abandon(int fid) const override;
  bool describe(int fid, std::string_view fname) const override;
  bool exec_id(int fid, std::string& text) const override;
  std::string access_line(const FileSlot& slot, const std::string& access) const override;
  VerticalGrid vertical_grid(int fid, bool with_top) const override;
  bool read_flags(int fid, int vid, int record, int flag[2], const FlagRequest& request) const override;
  bool read_values(int fid, int vid, const int* start, const int* count, int rank, int size,
                   void* buffer) const override;
  bool write_values(int fid, int vid, const int flag[2], int irec, const int* start, const int* count, int size,
                    const void* buffer) const override;
  bool write_flags(int fid, int vid, const int flag[2], int irec) const override;
  bool write_list(int fid, std::size_t aux, const int* start, const int* count, int rank, const void* words,
                  const char* routine) const override;
  bool sync(int fid, bool report) const override;
  CloseResult close(int fid) const override;
};

const NetcdfKind& netcdf_kind();

// Creates the netCDF file of slot `fid` at `path` with the leading global
// attributes shared by every file; then either the gridded layout of the
// description's type or, with `entries` set, the dictionary schema.  A
// failure leaves no file and frees the slot.
bool create_netcdf(int fid, const std::string& path, std::string_view pgname, bool entries);

}  // namespace vanta
