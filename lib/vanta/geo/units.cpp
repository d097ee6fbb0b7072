// The unit table.
#include "vanta/geo/internal/units.hpp"

#include "vanta/foundation/fortran_io.hpp"

namespace vanta {
namespace {

// Unit factors: a value in the row's unit times the factor gives the
// column's unit; 0 marks a pair without a factor.
constexpr double FACTRS[6][6] = {
    {1.0, 0.0, 0.0, 206264.8062470963, 57.29577951308231, 0.0},
    {0.0, 1.0, 0.3048006096012192, 0.0, 0.0, 1.000002000004},
    {0.0, 3.280833333333333, 1.0, 0.0, 0.0, 3.280839895013124},
    {4.84813681109536E-6, 0.0, 0.0, 1.0, 0.0002777777777777778, 0.0},
    {0.0174532925199433, 0.0, 0.0, 3600.0, 1.0, 0.0},
    {0.0, 0.999998, 0.3048, 0.0, 0.0, 1.0}};

}  // namespace

void untfz0(int inunit, int iounit, double& factor, int& status, const EngineReport& report) {
  if (inunit < 0 || inunit > 5 || iounit < 0 || iounit > 5) {
    report.own_message({" ILLEGAL SOURCE OR TARGET UNIT CODE = " + fmt_i(inunit, 6) + " / " + fmt_i(iounit, 6)});
    status = 11;
    return;
  }
  const double f = FACTRS[inunit][iounit];
  if (f == 0.0) {
    report.own_message({" INCONSISTENT UNIT CODES = " + fmt_i(inunit, 6) + " / " + fmt_i(iounit, 6)});
    status = 12;
    return;
  }
  factor = f;
  status = 0;
}

}  // namespace vanta
