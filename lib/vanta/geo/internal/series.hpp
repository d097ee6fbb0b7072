// Series and closed formulas the projections share: the terms of the
// meridian distance, the conformal and authalic functions of the latitude,
// and the polar coordinates on a cone.
#pragma once

namespace vanta {

double msfnz0(double eccent, double sinphi, double cosphi);
double tsfnz0(double eccent, double phi, double sinphi);
double qsfnz0(double eccent, double sinphi);
double e0fnz0(double es);
double e1fnz0(double es);
double e2fnz0(double es);
double e3fnz0(double es);
double e4fnz0(double e);
double mlfnz0(double e0, double e1, double e2, double e3, double phi);
double asinz0(double x);

// Polar coordinates on a cone of constant `ns` of the point (x, y) taken
// from the apex: `rho` carries the sign of `ns`, `theta` is 0 at the apex.
void conic_polar(double x, double y, double ns, double& rho, double& theta);

}  // namespace vanta
