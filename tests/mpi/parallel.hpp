// What the parallel tests share: the run's processes, a folder they all
// use, the blocks of a grid each process owns, and the test field.
#pragma once

#include <mpi.h>

#include <string>
#include <vector>

namespace vanta::test {

inline int rank() {
  int r = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &r);
  return r;
}

inline int processes() {
  int n = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &n);
  return n;
}

// True on every process of `comm` when `ok` holds on all of them.
inline bool everywhere_in(MPI_Comm comm, bool ok) {
  int mine = ok ? 1 : 0, all = 0;
  MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_LAND, comm);
  return all != 0;
}

inline bool everywhere(bool ok) { return everywhere_in(MPI_COMM_WORLD, ok); }

// A folder made by rank 0 and shared by all, removed at the end.
class SharedDir {
 public:
  SharedDir();
  ~SharedDir();
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One process's block of the grid, 1-based and inclusive.
struct Block {
  int col0, col1, row0, row1;
  int cols() const { return col1 - col0 + 1; }
  int rows() const { return row1 - row0 + 1; }
};

// The blocks of an ncols x nrows grid for `n` processes: 2 x 2 for four,
// three of unequal shapes for three, strips of rows otherwise.
std::vector<Block> blocks(int ncols, int nrows, int n);

}  // namespace vanta::test
