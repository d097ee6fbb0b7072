// State plane coordinates (system 2): the zones of the NAD 1927 datum
// (spheroid code 0) and of the NAD 1983 datum (spheroid code 8), each set up
// as the projection its zone record names.
//
// The zone records are the caller's data, one file per datum, read as a
// direct-access file of fixed-length records: record k (the given record
// length in bytes, at least ZONE_RECORD_BYTES, starting at byte
// (k - 1) * length) belongs to the zone at position k of the datum's table
// of zone codes.  A record holds, in the machine's byte order:
//
//   bytes  0-31   zone name, blank-padded
//   bytes 32-35   32-bit integer kind: 1 transverse Mercator, 2 Lambert
//                 conformal conic, 3 polyconic, 4 oblique Mercator (the
//                 azimuth form)
//   bytes 36-107  nine 64-bit floats: semi-major axis A (metres),
//                 eccentricity squared ES, the values P1 to P4 of the zone's
//                 projection, a fifth value not used, false easting and
//                 false northing (metres)
//
// P1 to P4 are parameter elements 3 to 6 of the zone's projection: angles
// in the form DDDMMSS.SS, scale factors as plain numbers.
//
//   kind 1:  P1 scale factor at the central meridian, P3 central meridian,
//            P4 latitude of origin
//   kind 2:  P1, P2 standard parallels, P3 central meridian, P4 latitude of
//            origin
//   kind 3:  P3 central meridian, P4 latitude of origin
//   kind 4:  P1 scale factor at the centre, P2 azimuth of the central line,
//            P3 longitude of origin, P4 latitude of origin
#pragma once

#include <span>

#include "vanta/geo/engine.hpp"

namespace vanta {

// Spheroid codes of the two datums.
inline constexpr int NAD27_SPHEROID = 0;
inline constexpr int NAD83_SPHEROID = 8;

// The datum's zone codes in record order (0 for an unused position), or an
// empty table for a spheroid code other than 0 and 8.
std::span<const int> state_plane_zone_codes(int spheroid);

// Record number of `zone` in the datum's file; 0 when the datum has no such
// zone.
int state_plane_record_number(int spheroid, int zone);

// Code of the legal unit of `zone` (1 U.S. survey feet, 2 metres, 5
// international feet): U.S. survey feet on NAD 1927, the unit of the zone's
// state on NAD 1983.  6 when there is none: another spheroid, or a zone code
// outside the table of states.
int state_plane_legal_unit(int spheroid, int zone);

}  // namespace vanta
