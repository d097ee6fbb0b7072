// Projection families for gridded files: Lambert conformal conic, polar
// stereographic, transverse Mercator, equatorial Mercator and Albers
// conical equal-area.  A family is set up from a name in the grid
// description file or from values, then points are converted between
// longitude/latitude (degrees, east positive), UTM (metres in a zone) and
// the family's coordinates (metres) through the transformation engine.
// Results are true or false; failures are logged as warnings.
#pragma once

#include <string>
#include <string_view>

namespace vanta {


// Set-up from a coordinate-system name (or a grid name, which `name` is
// then replaced by the grid's coordinate-system name).  A, B, C, X, Y
// receive P_ALP, P_BET, P_GAM, XCENT, YCENT.
bool lambert(std::string& name, float& a, float& b, float& c, float& x, float& y);
bool polste(std::string& name, float& a, float& b, float& c, float& x, float& y);
bool trmerc(std::string& name, float& a, float& b, float& c, float& x, float& y);
bool eqmerc(std::string& name, float& a, float& b, float& c, float& x, float& y);
bool albers(std::string& name, float& a, float& b, float& c, float& x, float& y);

// Set-up from values (same meanings).
bool setlam(float a, float b, float c, float x, float y);
bool setpol(float a, float b, float c, float x, float y);
bool settrm(float a, float b, float c, float x, float y);
bool seteqm(float a, float b, float c, float x, float y);
bool setalb(float a, float b, float c, float x, float y);

// Conversions: (x, y) in, (u, v) out; UTM routines take the zone third
// (1 to 60, negative for the south).  Converting to UTM zone 0 takes the
// zone of the point; converting from zone 0 is refused (false, with the
// warning "Illegal  input zone code INZONE").
bool ll2lam(float lon, float lat, float& x, float& y);
bool lam2ll(float x, float y, float& lon, float& lat);
bool utm2lam(float u, float v, int zone, float& x, float& y);
bool lam2utm(float x, float y, int zone, float& u, float& v);
bool pol2lam(float u, float v, float& x, float& y);
bool lam2pol(float x, float y, float& u, float& v);
bool trm2lam(float u, float v, float& x, float& y);
bool lam2trm(float x, float y, float& u, float& v);
bool eqm2lam(float u, float v, float& x, float& y);
bool lam2eqm(float x, float y, float& u, float& v);
bool ll2pol(float lon, float lat, float& x, float& y);
bool pol2ll(float x, float y, float& lon, float& lat);
bool utm2pol(float u, float v, int zone, float& x, float& y);
bool pol2utm(float x, float y, int zone, float& u, float& v);
bool trm2pol(float u, float v, float& x, float& y);
bool pol2trm(float x, float y, float& u, float& v);
bool eqm2pol(float u, float v, float& x, float& y);
bool pol2eqm(float x, float y, float& u, float& v);
bool ll2trm(float lon, float lat, float& x, float& y);
bool trm2ll(float x, float y, float& lon, float& lat);
bool utm2trm(float u, float v, int zone, float& x, float& y);
bool trm2utm(float x, float y, int zone, float& u, float& v);
bool eqm2trm(float u, float v, float& x, float& y);
bool trm2eqm(float x, float y, float& u, float& v);
bool ll2eqm(float lon, float lat, float& x, float& y);
bool eqm2ll(float x, float y, float& lon, float& lat);
bool utm2eqm(float u, float v, int zone, float& x, float& y);
bool eqm2utm(float x, float y, int zone, float& u, float& v);
bool ll2alb(float lon, float lat, float& x, float& y);
bool alb2ll(float x, float y, float& lon, float& lat);


}  // namespace vanta
