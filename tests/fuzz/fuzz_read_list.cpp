// The free-format reader on one line of text and across the lines of a
// file.  The first byte picks the kinds of four targets (two bits each),
// the second whether the text is read as a line or as a file.
#include <string>
#include <vector>

#include "harness.hpp"
#include "vanta/vanta.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  int i[4] = {};
  float f[4] = {};
  double d[4] = {};
  std::string s[4];
  std::vector<vanta::ListTarget> targets;
  for (int k = 0; k < 4; ++k) {
    switch ((data[0] >> (2 * k)) & 3) {
      case 0: targets.emplace_back(&i[k]); break;
      case 1: targets.emplace_back(&f[k]); break;
      case 2: targets.emplace_back(&d[k]); break;
      default: targets.emplace_back(&s[k]); break;
    }
  }
  const bool as_file = data[1] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  if (!as_file) {
    (void)vanta::read_list(text, targets);
    return 0;
  }
  static const std::string path = fuzz::scratch("list.txt");
  fuzz::write_file(path, text);
  const int unit = vanta::FIRST_POOL_UNIT;
  if (vanta::unit_open(unit, path, {vanta::UnitStatus::Old, vanta::UnitAction::Read, true}) != 0) return 0;
  for (int n = 0; n < 10000; ++n) {
    const vanta::ListResult r = vanta::read_list(unit, targets);
    if (r.status < 0) break;
  }
  vanta::unit_close(unit);
  return 0;
}
