/*
 * Checks a window of columns, rows and layers against a file's type and size, then turns it into
 * the start/count hyperslab of one record. window_fits must pass first. window_hyperslab trusts
 * the window and the type to agree on which axes exist.
 */
#include "vanta/store/internal/window.hpp"

#include <string>

#include "vanta/core/internal/layout.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta {
namespace {

// A boundary file's values form a ring around the grid, as many as layout::perimeter gives for the
// columns, rows and thickness.
long long ring_size(const FileSlot& s) { return layout::perimeter(s.NCOLS, s.NROWS, s.NTHIK); }

}  // namespace

// Every bad bound is noted, not only the first, and the window fails if any is bad. Types other
// than custom, gridded and boundary have only their layers checked.
bool window_fits(const FileSlot& s, const Window& w, Outcome& noted) {
  bool bad = false;
  auto flag = [&](bool condition, const char* label, int value) {
    if (!condition) return;
    noted.add(message({label + fmt_i(value, 10)}));
    bad = true;
  };
  flag(w.lay0 < 1 || w.lay1 < w.lay0, "Bad argument LAY0=", w.lay0);
  // A reversed layer range flags both LAY0 and LAY1.
  flag(w.lay1 < w.lay0 || w.lay1 > s.NLAYS, "Bad argument LAY1=", w.lay1);
  // Custom files have columns but no rows, so their row bounds are not checked.
  if (s.FTYPE == CUSTOM3 || s.FTYPE == GRDDED3) {
    flag(w.col0 < 1 || w.col1 < w.col0, "Bad argument COL0=", w.col0);
    flag(w.col1 < w.col0 || w.col1 > s.NCOLS, "Bad argument COL1=", w.col1);
  }
  if (s.FTYPE == GRDDED3) {
    flag(w.row0 < 1 || w.row1 < w.row0, "Bad argument ROW0=", w.row0);
    flag(w.row1 < w.row0 || w.row1 > s.NROWS, "Bad argument ROW1=", w.row1);
  }
  if (s.FTYPE == BNDARY3) {
    // The ring has no rows and columns: only the whole ring, given as
    // columns 1 to the ring size of row 1.
    flag(w.col0 != 1, "Bad argument COL0=", w.col0);
    flag(w.col1 != ring_size(s), "Bad argument COL1=", w.col1);
    flag(w.row0 != 1, "Bad argument ROW0=", w.row0);
    flag(w.row1 != 1, "Bad argument ROW1=", w.row1);
  }
  return !bad;
}

// Axes go columns, rows (gridded only), layers, then the record with count 1. `values` counts the
// values of one record, and the return is the number of axes. Gridded columns 2..4, rows 1..5,
// layers 1..2 give counts 3, 5, 2, 1, values 30, and a return of 4.
int window_hyperslab(const FileSlot& s, const Window& w, int irec, int start[4], int count[4], long long& values) {
  int n = 0;
  auto axis = [&](int first, int last) {
    start[n] = first;
    count[n] = last - first + 1;
    ++n;
  };
  axis(w.col0, w.col1);
  if (s.FTYPE == GRDDED3) axis(w.row0, w.row1);
  axis(w.lay0, w.lay1);
  values = 1;
  for (int i = 0; i < n; ++i) values *= count[i];
  axis(irec, irec);
  return n;
}

}  // namespace vanta
