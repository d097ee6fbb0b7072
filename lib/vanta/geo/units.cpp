// The failures of the unit table.
#include "vanta/geo/internal/units.hpp"

#include "vanta/foundation/fortran_io.hpp"

namespace vanta {

// Status for a unit pair with no factor: 11 when either code lies outside 0 to 5, otherwise 12,
// each with its message through report.own_message.
int unit_pair_failure(int inunit, int iounit, const EngineReport& report) {
  if (inunit < 0 || inunit > 5 || iounit < 0 || iounit > 5) {
    report.own_message({" ILLEGAL SOURCE OR TARGET UNIT CODE = " + fmt_i(inunit, 6) + " / " + fmt_i(iounit, 6)});
    return 11;
  }
  report.own_message({" INCONSISTENT UNIT CODES = " + fmt_i(inunit, 6) + " / " + fmt_i(iounit, 6)});
  return 12;
}

}  // namespace vanta
