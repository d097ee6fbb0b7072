// Modified stereographic conformal projection of Alaska (system 23): the
// oblique stereographic projection of the conformal sphere about the fixed
// centre 64 N, 152 W, followed by a complex polynomial of degree six that
// spreads the scale error evenly over the state.  On an ellipsoid the
// published ellipsoid coefficients apply (they were fitted for Clarke 1866),
// on a sphere (ES = 0) the published sphere coefficients (fitted for the
// radius 6370997 m).
//
// Parameters: 7, 8 false easting and northing; nothing else is read.  The
// antipode of the centre projects into infinity (code 233).  The inverse
// solves the polynomial by Newton's method (code 235 without convergence)
// and the latitude from the conformal latitude by iteration (code 236).
// Closed forward formulas: within 1 mm of an independent implementation
// over Alaska and its surroundings, and forward then inverse returns the
// point within 1E-9 degrees.
#include <array>
#include <cmath>
#include <complex>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

using Complex = std::complex<double>;
using Coefficients = std::array<Complex, 6>;  // terms of z^1 .. z^6

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double CENTRE_LAT = 64.0 * DEG_TO_RAD;
constexpr double CENTRE_LON = -152.0 * DEG_TO_RAD;

const Coefficients ELLIPSOID_TERMS = {Complex(0.9945303, 0.0),        Complex(0.0052083, -0.0027404),
                                      Complex(0.0072721, 0.0048181),  Complex(-0.0151089, -0.1932526),
                                      Complex(0.0642675, -0.1381226), Complex(0.3582802, -0.2884586)};
const Coefficients SPHERE_TERMS = {Complex(0.9972523, 0.0),        Complex(0.0052513, -0.0041175),
                                   Complex(0.0074606, 0.0048125),  Complex(-0.0153783, -0.1968253),
                                   Complex(0.0636871, -0.1408027), Complex(0.3660976, -0.2937382)};

struct AlaskaConstants : ProjectionConstants, EllipsoidalTerms {
  double SINCHI1 = 0, COSCHI1 = 0;  // conformal latitude of the centre
  const Coefficients* terms = &ELLIPSOID_TERMS;
};

double conformal_latitude(double e, double lat) {
  const double esinp = e * std::sin(lat);
  return 2.0 * std::atan(std::tan(0.25 * PI + 0.5 * lat) * std::pow((1.0 - esinp) / (1.0 + esinp), 0.5 * e)) -
         HALF_PI;
}

// The polynomial and its derivative (Horner's scheme).
Complex polynomial(const Coefficients& a, Complex z) {
  Complex sum = 0;
  for (auto it = a.rbegin(); it != a.rend(); ++it) sum = (sum + *it) * z;
  return sum;
}
Complex derivative(const Coefficients& a, Complex z) {
  Complex sum = 0;
  for (int j = static_cast<int>(a.size()); j >= 1; --j) sum = sum * z + static_cast<double>(j) * a[j - 1];
  return sum;
}

int failed(const EngineReport& report, const char* text, int code) {
  report.message({pj_error_title(23), text});
  return code;
}

}  // namespace

int alaska_conformal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  auto& c = make_record<AlaskaConstants>(record);
  c.take_spheroid(el);
  c.take_false_origin(p);
  c.terms = c.ES == 0 ? &SPHERE_TERMS : &ELLIPSOID_TERMS;
  const double chi1 = conformal_latitude(c.E, CENTRE_LAT);
  c.SINCHI1 = std::sin(chi1);
  c.COSCHI1 = std::cos(chi1);
  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (MOD. STEREOGRAPHIC CONFORMAL PROJECTION, ALASKA)");
    list_spheroid(report, c.A, c.ES);
    report.listing_line(listing_angle(" LONGITUDE OF CENTER          = ", CENTRE_LON));
    report.listing_line(listing_angle(" LATITUDE  OF CENTER          = ", CENTRE_LAT));
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int alaska_conformal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                             const EngineReport& report) {
  const auto& c = static_cast<const AlaskaConstants&>(record);
  const double dlon = adjlz0(in[0] - CENTRE_LON);
  const double chi = conformal_latitude(c.E, in[1]);
  const double sinchi = std::sin(chi), coschi = std::cos(chi);
  const double cosdl = std::cos(dlon);
  const double denom = 1.0 + c.SINCHI1 * sinchi + c.COSCHI1 * coschi * cosdl;
  if (!(denom > EPSLN)) return failed(report, " POINT PROJECTS INTO INFINITY", 233);
  const double k = 2.0 / denom;
  const Complex z(k * coschi * std::sin(dlon), k * (c.COSCHI1 * sinchi - c.SINCHI1 * coschi * cosdl));
  const Complex w = polynomial(*c.terms, z);
  out[0] = c.X0 + c.A * w.real();
  out[1] = c.Y0 + c.A * w.imag();
  return 0;
}

int alaska_conformal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                             const EngineReport& report) {
  const auto& c = static_cast<const AlaskaConstants&>(record);
  constexpr int NIT = 20;
  const Complex w((in[0] - c.X0) / c.A, (in[1] - c.Y0) / c.A);
  // Newton's method on the polynomial, from the point itself (the
  // polynomial is near the identity).
  Complex z = w;
  bool converged = false;
  for (int i = 0; i < NIT; ++i) {
    const Complex step = (polynomial(*c.terms, z) - w) / derivative(*c.terms, z);
    z -= step;
    if (std::abs(step) <= EPSLN) {
      converged = true;
      break;
    }
  }
  if (!converged) return failed(report, " TOO MANY ITERATIONS IN ITERATING INVERSE", 235);

  // The oblique stereographic inverse on the conformal sphere.
  const double rho = std::abs(z);
  double chi = std::asin(c.SINCHI1);
  double dlon = 0;
  if (rho > 0) {
    const double arc = 2.0 * std::atan(0.5 * rho);
    const double sinc = std::sin(arc), cosc = std::cos(arc);
    chi = asinz0(cosc * c.SINCHI1 + z.imag() * sinc * c.COSCHI1 / rho);
    dlon = std::atan2(z.real() * sinc, rho * c.COSCHI1 * cosc - z.imag() * c.SINCHI1 * sinc);
  }
  // Latitude from the conformal latitude.
  double lat = chi;
  if (c.E > 0) {
    converged = false;
    for (int i = 0; i < NIT; ++i) {
      const double esinp = c.E * std::sin(lat);
      const double next =
          2.0 * std::atan(std::tan(0.25 * PI + 0.5 * chi) * std::pow((1.0 + esinp) / (1.0 - esinp), 0.5 * c.E)) -
          HALF_PI;
      const double step = next - lat;
      lat = next;
      if (std::fabs(step) <= EPSLN) {
        converged = true;
        break;
      }
    }
    if (!converged) return failed(report, " TOO MANY ITERATIONS IN CALCULATING PHI FROM CHI", 236);
  }
  out[1] = lat;
  out[0] = adjlz0(dlon + CENTRE_LON);
  return 0;
}

}  // namespace vanta
