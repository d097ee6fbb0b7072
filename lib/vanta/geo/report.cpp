// The engine's messages and listings, and its process-wide settings.
#include "vanta/geo/internal/report.hpp"

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/geo/internal/angles.hpp"

namespace vanta {

// At namespace scope, so that reaching it needs no guard (nothing reads it
// during static initialisation).
EngineSettings the_engine_settings;

namespace {
// Whenever lifecycle runs its Geo-layer resets, the settings are put back to a default
// EngineSettings.
const lifecycle::Registration registration{{lifecycle::Layer::Geo, [] { the_engine_settings = EngineSettings{}; }}};

// What a message says: its lines after the title line ("0ERROR PJ04Z0"
// and the like) that heads a message of several lines, joined.
void remember(std::string& text, std::initializer_list<std::string> lines) {
  text.clear();
  const auto* line = lines.begin();
  // A single line is kept whole. With two or more, the first, title line is skipped: {title, "
  // EQUAL LATITUDES ..."} keeps only the second line.
  if (lines.size() > 1) ++line;
  // The kept lines are joined with single spaces. An empty list leaves text empty.
  for (; line != lines.end(); ++line) text.append(text.empty() ? "" : " ").append(*line);
}

}  // namespace

void write_lines(int unit, std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) unit_write_line(unit, line);
  // The unit is flushed once, after every line of the call has been written.
  unit_flush(unit);
}

void EngineReport::message(std::initializer_list<std::string> lines) const {
  // Without settings, the message is neither remembered nor written.
  if (!settings_) return;
  remember(settings_->last_message, lines);
  // message writes only when IPEMSG is 0 and own_message only when it is non-zero, so for any
  // IPEMSG exactly one kind is printed. Both kinds always update last_message.
  if (settings_->IPEMSG == 0) write_lines(settings_->IPELUN, lines);
}

void EngineReport::own_message(std::initializer_list<std::string> lines) const {
  if (!settings_) return;
  remember(settings_->last_message, lines);
  if (settings_->IPEMSG != 0) write_lines(settings_->IPELUN, lines);
}

void EngineReport::listing_line(const std::string& line) const {
  if (!settings_) return;
  // Listing lines go to IPPLUN whatever listing_wanted says, so callers such as list_world must
  // check it first.
  const int unit = settings_->IPPLUN;
  unit_write_line(unit, line);
  unit_flush(unit);
}

std::string listing_length(std::string_view label, double metres) {
  return std::string(label) + fmt_f(metres, 12, 2) + " METERS";
}

std::string listing_angle(std::string_view label, double radians, int width) {
  char sign = ' ';
  int degs = 0, mins = 0;
  float secs = 0;
  // raddz0 splits the angle into a sign character and three parts. The two integer parts are
  // printed width columns wide and the third with fmt_f(secs, 7, 3).
  raddz0(radians, sign, degs, mins, secs);
  return std::string(label) + sign + fmt_i(degs, width) + fmt_i(mins, width) + fmt_f(secs, 7, 3);
}

std::string exp_field(double value) { return fmt_e(value, 25, 16); }

// For example, system 4 gives the heading built from "PJ04Z0".
std::string pj_error_title(int system) { return engine_error_heading("PJ" + right_zero(system, 2, 2) + "Z0"); }

void list_spheroid(const EngineReport& report, double a, double es) {
  report.listing_line(listing_length(" SEMI-MAJOR AXIS OF ELLIPSOID =", a));
  report.listing_line(" ECCENTRICITY SQUARED         =" + fmt_f(es, 12, 9));
}

void list_false_origin(const EngineReport& report, double x0, double y0) {
  report.listing_line(listing_length(" FALSE EASTING                =", x0));
  report.listing_line(listing_length(" FALSE NORTHING               =", y0));
}

void list_standard_parallels(const EngineReport& report, double lat1, double lat2) {
  report.listing_line(listing_angle(" LATITUDE OF 1ST ST. PARALLEL = ", lat1));
  report.listing_line(listing_angle(" LATITUDE OF 2ND ST. PARALLEL = ", lat2));
}

void list_origin(const EngineReport& report, double lon0, double lat0) {
  report.listing_line(listing_angle(" LONGITUDE OF ORIGIN          = ", lon0));
  report.listing_line(listing_angle(" LATITUDE OF ORIGIN           = ", lat0));
}

// This goes through message, not own_message, so it is printed only while IPEMSG is 0.
void opposite_parallels_message(const EngineReport& report, int system) {
  report.message({pj_error_title(system), " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR"});
}

}  // namespace vanta
