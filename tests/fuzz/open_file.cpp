/*
 * Writes the fuzz input to a scratch file and points the FUZZ_FILE logical name at it, with the
 * kind prefix. It then resets the library and opens the file read-only. When the description gives
 * a modest grid, it reads the first variable at the start time.
 */
#include "open_file.hpp"

#include <cstdlib>
#include <vector>

#include "harness.hpp"
#include "vanta/vanta.hpp"

namespace fuzz {

void open_mutated(const std::string& prefix, const std::string& path, const std::uint8_t* data, std::size_t size) {
  write_file(path, data, size);
  setenv("FUZZ_FILE", (prefix + path).c_str(), 1);
  reset();
  if (vanta::open3("FUZZ_FILE", vanta::FSREAD3, "FUZZ") && vanta::desc3("FUZZ_FILE")) {
    const vanta::FileDescription d = vanta::FDESC3;
    // The product is formed in long long, so large dimensions cannot overflow int.
    const long long cells = static_cast<long long>(d.NCOLS) * d.NROWS * d.NLAYS;
    // Reads beyond a million values only cost the harness time.
    if (d.NVARS > 0 && cells > 0 && cells <= 1000000) {
      std::vector<double> buffer(static_cast<std::size_t>(cells));
      (void)vanta::interp3("FUZZ_FILE", d.VNAME[0], "FUZZ", d.SDATE, d.STIME, static_cast<int>(cells),
                           buffer.data());
      (void)vanta::interpx("FUZZ_FILE", d.VNAME[0], "FUZZ", 1, 1, 1, 1, 1, 1, d.SDATE, d.STIME, buffer.data());
    }
  }
  vanta::shut3();
}

}  // namespace fuzz
