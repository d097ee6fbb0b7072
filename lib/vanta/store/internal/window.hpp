// A window of a variable's record: columns, rows and layers, 1-based and
// inclusive, as interpx() reads and write3_window() writes them.
#pragma once

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/failure.hpp"

namespace vanta {

struct Window {
  int col0, col1, row0, row1, lay0, lay1;
};

// Whether the window lies in the file of slot `s`: each bad bound is noted
// in `noted` with its label ("Bad argument COL0=" ...).  Gridded files take
// columns, rows and layers; custom files columns and layers (rows
// ignored); a boundary file only its whole ring, as columns 1 to the
// ring's size of row 1; other types only layers.
bool window_fits(const FileSlot& s, const Window& w, Outcome& noted);

// The window's hyperslab in record `irec` of a variable of a gridded,
// custom or boundary file: START/COUNT first index fastest, the record
// last.  The number of indices; `values` receives the window's size.
int window_hyperslab(const FileSlot& s, const Window& w, int irec, int start[4], int count[4], long long& values);

}  // namespace vanta
