#include <cstdio>

#include "firegrid.hpp"

int main() {
  firegrid::Settings settings = firegrid::read_dialogue();
  const int unit = firegrid::open_detection_file(settings);
  firegrid::Grids grids = firegrid::allocate_grids(settings);
  firegrid::read_detections(unit, settings, grids);
  firegrid::average(grids);
  std::fflush(stdout);
  return 0;
}
