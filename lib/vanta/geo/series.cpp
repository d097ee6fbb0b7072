// Series and closed formulas of the projections.
#include "vanta/geo/internal/series.hpp"

#include <cmath>

#include "vanta/geo/internal/angles.hpp"

namespace vanta {

double msfnz0(double eccent, double sinphi, double cosphi) {
  const double con = eccent * sinphi;
  return cosphi / std::sqrt(1.0 - con * con);
}

double tsfnz0(double eccent, double phi, double sinphi) {
  const double con = eccent * sinphi;
  const double com = 0.5 * eccent;
  return std::tan(0.5 * (HALF_PI - phi)) / std::pow((1.0 - con) / (1.0 + con), com);
}

double qsfnz0(double eccent, double sinphi) {
  // Below an eccentricity of 1e-7, the sphere value 2·sinphi is returned, which also avoids the
  // division by eccent that follows.
  if (eccent < 1.0E-7) return 2.0 * sinphi;
  const double con = eccent * sinphi;
  return (1.0 - eccent * eccent) *
         (sinphi / (1.0 - con * con) - (0.5 / eccent) * std::log((1.0 - con) / (1.0 + con)));
}

double e0fnz0(double es) { return 1.0 - 0.25 * es * (1.0 + es / 16.0 * (3.0 + 1.25 * es)); }
double e1fnz0(double es) { return 0.375 * es * (1.0 + 0.25 * es * (1.0 + 0.46875 * es)); }
double e2fnz0(double es) { return 0.05859375 * es * es * (1.0 + 0.75 * es); }
double e3fnz0(double es) { return es * es * es * (35.0 / 3072.0); }
double e4fnz0(double e) {
  return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
}

double mlfnz0(double e0, double e1, double e2, double e3, double phi) {
  return e0 * phi - e1 * std::sin(2.0 * phi) + e2 * std::sin(4.0 * phi) - e3 * std::sin(6.0 * phi);
}

double asinz0(double x) {
  // The argument is clamped to [-1, 1] so that rounding just past ±1 gives ±π/2 instead of NaN.
  if (x > 1.0) x = 1.0;
  if (x < -1.0) x = -1.0;
  return std::asin(x);
}

void conic_polar(double x, double y, double ns, double& rho, double& theta) {
  rho = std::sqrt(x * x + y * y);
  double s = 1.0;
  // A negative cone constant flips rho's sign and both atan2 arguments. For x=3, y=4, ns=-1 this
  // gives rho=-5 and theta=atan2(-3,-4).
  if (ns < 0) {
    rho = -rho;
    s = -1.0;
  }
  // At the origin theta is set to 0 rather than taken from atan2(0,0).
  theta = rho != 0 ? std::atan2(s * x, s * y) : 0.0;
}

}  // namespace vanta
