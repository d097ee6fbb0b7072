// firegrid's dialogue and detection parsing: the input's first six lines are
// the dialogue on standard input, the rest is the detection file (the sixth
// line's path is replaced by the scratch file holding it).
#include <cstdio>
#include <string>

#include "firegrid/firegrid.hpp"
#include "harness.hpp"
#include "vanta/vanta.hpp"

namespace firegrid {
void quit(int status) { throw fuzz::Quit{status}; }
}  // namespace firegrid

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dialogue = fuzz::scratch("dialogue.txt");
  static const std::string detections = fuzz::scratch("hms.txt");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t cut = 0;
  for (int line = 0; line < 6 && cut != std::string_view::npos; ++line) {
    cut = text.find('\n', cut);
    if (cut != std::string_view::npos) ++cut;
  }
  fuzz::write_file(dialogue, text);
  fuzz::write_file(detections, cut == std::string_view::npos ? std::string_view() : text.substr(cut));
  if (!std::freopen(dialogue.c_str(), "r", stdin)) return 0;
  fuzz::reset();
  try {
    firegrid::Settings s = firegrid::read_dialogue();
    // Grids beyond a million cells only cost the harness time.
    if (s.ncols > 0 && s.nrows > 0 && static_cast<long long>(s.ncols) * s.nrows > 1000000) return 0;
    s.input_path = detections;
    const int unit = firegrid::open_detection_file(s);
    firegrid::Grids g = firegrid::allocate_grids(s);
    firegrid::read_detections(unit, s, g);
    firegrid::average(g);
  } catch (const fuzz::Quit& q) {
    if (q.status != 2) __builtin_trap();
  }
  vanta::close_all_pool_units();
  return 0;
}
