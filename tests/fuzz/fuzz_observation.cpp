// trackprobe's observation record reader over a whole observation file: the
// first byte gives the number of observed values per record (0 to 7).
#include <string>

#include "harness.hpp"
#include "trackprobe/trackprobe.hpp"
#include "vanta/vanta.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const std::string path = fuzz::scratch("track.txt");
  fuzz::write_file(path, data + 1, size - 1);
  trackprobe::Settings s;
  s.nobs = data[0] % 8;
  const int unit = vanta::FIRST_POOL_UNIT;
  if (vanta::unit_open(unit, path, {vanta::UnitStatus::Old, vanta::UnitAction::Read, true}) != 0) return 0;
  std::string header;
  if (vanta::unit_read_line(unit, header) == 0) {
    try {
      trackprobe::Observation o;
      for (int n = 0; n < 10000 && trackprobe::read_observation(unit, s, o); ++n) {
      }
    } catch (const trackprobe::Stop& q) {
      if (q.status != 2) __builtin_trap();
    }
  }
  vanta::unit_close(unit);
  return 0;
}
