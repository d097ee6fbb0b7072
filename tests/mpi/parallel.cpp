/*
 * Gives every MPI process one temporary folder and splits a grid into blocks. Rank 0 creates the
 * folder and broadcasts its name, so the constructor and destructor are collective calls. The
 * destructor waits at a barrier before rank 0 removes the folder.
 */
#include "parallel.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vanta::test {

SharedDir::SharedDir() {
  char name[4096] = {};
  if (rank() == 0) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vanta-mpi-XXXXXX").string();
    // If mkdtemp fails, name stays empty, so every rank gets an empty path_ and nothing is
    // removed.
    if (mkdtemp(pattern.data())) pattern.copy(name, sizeof name - 1);
  }
  MPI_Bcast(name, sizeof name, MPI_CHAR, 0, MPI_COMM_WORLD);
  path_ = name;
}

SharedDir::~SharedDir() {
  MPI_Barrier(MPI_COMM_WORLD);
  if (rank() == 0 && !path_.empty()) std::filesystem::remove_all(path_);
}

std::vector<Block> blocks(int ncols, int nrows, int n) {
  if (n == 4) {
    const int c = (ncols + 1) / 2, r = (nrows + 1) / 2;
    return {{1, c, 1, r}, {c + 1, ncols, 1, r}, {1, c, r + 1, nrows}, {c + 1, ncols, r + 1, nrows}};
  }
  if (n == 3) return {{1, ncols, 1, 2}, {1, 2, 3, nrows}, {3, ncols, 3, nrows}};
  std::vector<Block> b;
  // Integer division gives the strip bounds; for nrows 5 and n 2 the strips are rows 1–2 and 3–5.
  for (int i = 0; i < n; ++i) b.push_back({1, ncols, 1 + i * nrows / n, (i + 1) * nrows / n});
  return b;
}

}  // namespace vanta::test
