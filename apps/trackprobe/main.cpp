#include <cstdio>
#include <string>

#include "trackprobe.hpp"
#include "vanta/foundation/units.hpp"

int main() {
  using namespace trackprobe;
  const Settings settings = read_settings();
  const int observations = open_observations(settings);
  const int table = open_table(settings);
  open_model();
  write_header(table, settings);

  std::string header;
  if (vanta::unit_read_line(observations, header) != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "trackprobe: the observation file has no header line\n");
    return 2;
  }
  Observation o;
  while (read_observation(observations, settings, o)) {
    const Placement p = place(settings, o);
    if (p.inside) sample(table, settings, o, p);
    vanta::unit_write_line(vanta::STDOUT_UNIT, "");
  }
  vanta::unit_close(table);
  return 0;
}
