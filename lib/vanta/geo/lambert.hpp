// Projection families for gridded files: Lambert conformal conic, polar
// stereographic, transverse Mercator, equatorial Mercator and Albers
// conical equal-area.  A family is set up from a name in the grid
// description file or from values, then points are converted between
// longitude/latitude (degrees, east positive), UTM (metres in a zone) and
// the family's coordinates (metres) through the transformation engine.
// Each family has one current set-up, that of its last successful set-up
// call, with constants of its own: gtpz0 calls, Transform objects and the
// other families do not change it.  Results are true or false; failures
// are logged as warnings.  A conversion is false when its family is not
// set up or when the engine cannot convert the point (a latitude beyond a
// pole, a value that is not a number); the output point is then left
// unchanged.
#pragma once

#include <string>
#include <string_view>

namespace vanta {


// Set-up from a coordinate-system name (or a grid name, which `name` is
// then replaced by the grid's coordinate-system name).  A, B, C, X, Y
// receive P_ALP, P_BET, P_GAM, XCENT, YCENT.
bool lambert(std::string& name, float& a, float& b, float& c, float& x, float& y);  // Lambert conformal conic by name
bool polste(std::string& name, float& a, float& b, float& c, float& x, float& y);   // polar stereographic by name
bool trmerc(std::string& name, float& a, float& b, float& c, float& x, float& y);   // transverse Mercator by name
bool eqmerc(std::string& name, float& a, float& b, float& c, float& x, float& y);   // equatorial Mercator by name
bool albers(std::string& name, float& a, float& b, float& c, float& x, float& y);   // Albers equal-area by name

// Set-up from values (same meanings).
bool setlam(float a, float b, float c, float x, float y);  // Lambert conformal conic from values
bool setpol(float a, float b, float c, float x, float y);  // polar stereographic from values
bool settrm(float a, float b, float c, float x, float y);  // transverse Mercator from values
bool seteqm(float a, float b, float c, float x, float y);  // equatorial Mercator from values
bool setalb(float a, float b, float c, float x, float y);  // Albers equal-area from values

// Conversions: (x, y) in, (u, v) out; UTM routines take the zone third
// (1 to 60, negative for the south).  Converting to UTM zone 0 takes the
// zone of the point; converting from zone 0 is refused (false, with the
// warning "Illegal  input zone code INZONE").
bool ll2lam(float lon, float lat, float& x, float& y);         // longitude/latitude to Lambert
bool lam2ll(float x, float y, float& lon, float& lat);         // Lambert to longitude/latitude
bool utm2lam(float u, float v, int zone, float& x, float& y);  // UTM to Lambert
bool lam2utm(float x, float y, int zone, float& u, float& v);  // Lambert to UTM
bool pol2lam(float u, float v, float& x, float& y);            // polar stereographic to Lambert
bool lam2pol(float x, float y, float& u, float& v);            // Lambert to polar stereographic
bool trm2lam(float u, float v, float& x, float& y);            // transverse Mercator to Lambert
bool lam2trm(float x, float y, float& u, float& v);            // Lambert to transverse Mercator
bool eqm2lam(float u, float v, float& x, float& y);            // equatorial Mercator to Lambert
bool lam2eqm(float x, float y, float& u, float& v);            // Lambert to equatorial Mercator
bool ll2pol(float lon, float lat, float& x, float& y);         // longitude/latitude to polar stereographic
bool pol2ll(float x, float y, float& lon, float& lat);         // polar stereographic to longitude/latitude
bool utm2pol(float u, float v, int zone, float& x, float& y);  // UTM to polar stereographic
bool pol2utm(float x, float y, int zone, float& u, float& v);  // polar stereographic to UTM
bool trm2pol(float u, float v, float& x, float& y);            // transverse Mercator to polar stereographic
bool pol2trm(float x, float y, float& u, float& v);            // polar stereographic to transverse Mercator
bool eqm2pol(float u, float v, float& x, float& y);            // equatorial Mercator to polar stereographic
bool pol2eqm(float x, float y, float& u, float& v);            // polar stereographic to equatorial Mercator
bool ll2trm(float lon, float lat, float& x, float& y);         // longitude/latitude to transverse Mercator
bool trm2ll(float x, float y, float& lon, float& lat);         // transverse Mercator to longitude/latitude
bool utm2trm(float u, float v, int zone, float& x, float& y);  // UTM to transverse Mercator
bool trm2utm(float x, float y, int zone, float& u, float& v);  // transverse Mercator to UTM
bool eqm2trm(float u, float v, float& x, float& y);            // equatorial Mercator to transverse Mercator
bool trm2eqm(float x, float y, float& u, float& v);            // transverse Mercator to equatorial Mercator
bool ll2eqm(float lon, float lat, float& x, float& y);         // longitude/latitude to equatorial Mercator
bool eqm2ll(float x, float y, float& lon, float& lat);         // equatorial Mercator to longitude/latitude
bool utm2eqm(float u, float v, int zone, float& x, float& y);  // UTM to equatorial Mercator
bool eqm2utm(float x, float y, int zone, float& u, float& v);  // equatorial Mercator to UTM
bool ll2alb(float lon, float lat, float& x, float& y);         // longitude/latitude to Albers
bool alb2ll(float x, float y, float& lon, float& lat);         // Albers to longitude/latitude


}  // namespace vanta
