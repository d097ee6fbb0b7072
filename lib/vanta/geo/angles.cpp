// Packed angles and longitudes.
#include "vanta/geo/internal/angles.hpp"

#include <cmath>
#include <cstdio>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/exit.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/report.hpp"

namespace vanta {
namespace {

// The fields of a packed angle.
struct PackedFields {
  // The degrees, minutes and seconds parts of a packed DDDMMMSSS.SS value.
  double degs, mins, secs;
};

PackedFields packed_fields(double ang) {
  const double a = std::fabs(ang);
  // 45030015.5 splits into 45, 30 and 15.5; the +0.0001 keeps a quotient that falls just under a
  // whole number from truncating one too low.
  const double degs = std::trunc(a / 1000000.0 + 0.0001);
  const double rest = a - 1000000.0 * degs;
  const double mins = std::trunc(rest / 1000.0 + 0.0001);
  return {degs, mins, rest - 1000.0 * mins};
}

// Written so that a NaN field fails too.
bool fields_in_range(const PackedFields& f) { return f.degs <= 360.0 && f.mins <= 60.0 && f.secs <= 60.0; }

// The checks of a packed angle; a bad field ends the process.
double packed_seconds(double ang) {
  const PackedFields f = packed_fields(ang);
  if (!fields_in_range(f)) {
    // A bad field writes the heading and the value to IPELUN, flushes every stream and ends the
    // process with status 16.
    write_lines(engine_settings().IPELUN, {engine_error_heading("PAKSZ0"), " ILLEGAL DMS FIELD =" + fmt_f(ang, 15, 3)});
    std::fflush(nullptr);
    end_run(16);
  }
  // 45, 30 and 15.5 give 162000 + 1800 + 15.5 = 163815.5 seconds, with the sign of the input.
  const double seconds = 3600.0 * f.degs + 60.0 * f.mins + f.secs;
  return ang < 0 ? -seconds : seconds;
}

}  // namespace

bool packed_angle_valid(double ang) {
  const ApiGuard api_guard;
  return fields_in_range(packed_fields(ang));
}

double paksz0(double ang) { return packed_seconds(ang); }

double pakrz0(double ang) { return packed_seconds(ang) * SEC_TO_RAD; }

// Converts DDDMMSS.SS to DDDMMMSSS.SS: 453015.5 gives 45, 30 and 15.5, which pack to 45030015.5.
double pakcz0(double ang) {
  const double a = std::fabs(ang);
  const double degs = std::trunc(a / 10000.0 + 0.001);
  const double mins = std::trunc(std::fmod(a, 10000.0) / 100.0 + 0.001);
  const double secs = std::fmod(std::fmod(a, 10000.0), 100.0);
  const double packed = degs * 1000000.0 + mins * 1000.0 + secs;
  return ang < 0 ? -packed : packed;
}

void pakdz0(double ang, char& sign, int& degs, int& mins, float& secs) {
  sign = ang < 0 ? '-' : ' ';
  double con = std::fabs(ang);
  degs = static_cast<int>(con / 1000000.0 + 0.0001);
  con -= degs * 1000000.0;
  mins = static_cast<int>(con / 1000.0 + 0.0001);
  secs = static_cast<float>(con - mins * 1000.0);
}

double dmspz0(char sign, int degs, int mins, float secs) {
  const double packed = degs * 1000000.0 + mins * 1000.0 + secs;
  return sign == '-' ? -packed : packed;
}

void raddz0(double rad, char& sign, int& degs, int& mins, float& secs) {
  // 206264.806247 is the number of arcseconds in one radian.
  double t = std::fabs(rad) * 206264.806247;
  // Values under 0.00005 seconds count as zero and get no '-' sign.
  sign = (rad < 0 && t >= 0.00005) ? '-' : ' ';
  if (t < 0.00005) t = 0;
  degs = static_cast<int>((t + 0.0001) / 3600.0);
  t -= 3600.0 * degs;
  if (t < 0.00005) t = 0;
  mins = static_cast<int>((t + 0.0001) / 60.0);
  double s = t - 60.0 * mins;
  if (s < 0.00005) s = 0;  // no "-0.000" from rounding
  // Seconds that would print as 60.000, such as 59.9997, become 0 and carry into the minutes, and
  // from 60 minutes into the degrees.
  if (s >= 59.9995) {
    s = 0;
    if (++mins == 60) {
      mins = 0;
      ++degs;
    }
  }
  secs = static_cast<float>(s);
}

// 45.5 degrees gives 45, 30 and 0, which pack to 45030000; a negative input makes every part
// negative.
double pack_degrees(double degrees) {
  const double d = std::trunc(degrees);
  const double m = (degrees - d) * 60.0;
  const double whole_m = std::trunc(m);
  const double s = (m - whole_m) * 60.0;
  return (d * 1000.0 + whole_m) * 1000.0 + s;
}

double adjlz0(double lon) {
  // A few steps cover every longitude difference a projection forms; far
  // larger values (and infinities) are reduced at once.
  for (int step = 0; step < 8 && std::fabs(lon) > PI; ++step) lon += lon < 0 ? TWO_PI : -TWO_PI;
  // Within eight steps, 4.0 becomes 4 - 2π, about -2.283; larger finite values are reduced by
  // remainder, and infinities and NaN come back unchanged.
  if (std::fabs(lon) > PI && std::isfinite(lon)) {
    lon = std::remainder(lon, TWO_PI);
  }
  return lon;
}

}  // namespace vanta
