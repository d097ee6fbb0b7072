// Native binary files: the store's files in a plain byte layout, reached
// through the same entry routines as netCDF files (slot kind BINFILE3).
// Every routine returns 1 on success and 0 on failure.
#pragma once

#include <string_view>

namespace vanta {

int initbin3(std::string_view version, int rundate, int runtime);
int crtbin3(std::string_view path, int fid);
int opnbin3(std::string_view path, int fid, int read_write);
int dscbin3(int fid);
int rdbflag(int fid, int vid, int record, int* flags);
int wrbflag(int fid, int vid, int record, const int* flags);
int rdbvars(int fid, int vid, int layer, int record, void* buffer);
int wrbvars(int fid, int vid, int record, const void* buffer);
int xtrbin3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int record,
            void* buffer);
int wrbpatch(int fid, int vid, int col0, int row0, int patch_cols, int patch_rows, int record, const void* data);
int flushbin3(int fid);
int closebin3(int fid);

}  // namespace vanta
