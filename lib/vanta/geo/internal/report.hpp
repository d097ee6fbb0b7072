// Where the engine's messages and parameter listings go, and the part of
// the engine that stays process-wide: the message and listing settings of
// the last conversion made through gtpz0 or a projection family, and the
// outcome that engine_outcome() reports.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vanta {

// The process-wide settings and outcome.
struct EngineSettings {
  int IPEMSG = 0;  // `ipr`: which messages are written
  int IPELUN = 6;  // unit of the messages
  int IPPARM = 1;  // `jpr`: 0 lists the parameters of every set-up
  int IPPLUN = 6;  // unit of the listings
  // Outcome of the last conversion (engine_outcome()): its status; whether
  // it failed before a projection routine took the point; the text of the
  // last message the engine composed, whether or not it was written.
  int last_status = 0;
  bool last_failed_in_setup = false;
  std::string last_message;
};

// The one copy of the process-wide settings (reached without a call: every
// conversion sets them).
extern EngineSettings the_engine_settings;
inline EngineSettings& engine_settings() { return the_engine_settings; }

// Where the messages and listings of one set-up or conversion go: the
// process's settings, or nowhere (a Transform writes and keeps nothing, so
// that its conversions touch no shared state).  Lines are written as given,
// without indent.
class EngineReport {
 public:
  // Messages and listings as the process-wide settings say, each message
  // also kept as the last one.
  static EngineReport process() { return EngineReport(&engine_settings()); }
  // Nothing written, nothing kept.
  static EngineReport silent() { return EngineReport(nullptr); }

  // A set-up or projection message (written when the message flag is 0).
  void message(std::initializer_list<std::string> lines) const;
  // One of gtpz0's own messages (written when the flag is not 0).
  void own_message(std::initializer_list<std::string> lines) const;
  // Whether set-ups list their parameters (print flag 0), and one line of
  // such a listing.
  bool listing_wanted() const { return settings_ && settings_->IPPARM == 0; }
  void listing_line(const std::string& line) const;

 private:
  explicit EngineReport(EngineSettings* settings) : settings_(settings) {}
  EngineSettings* settings_;
};

// Writes `lines` on `unit` and flushes it.
void write_lines(int unit, std::initializer_list<std::string> lines);

// Listing fields: lengths "F12.2 METERS", angles "sign, D(3), M(3), S(F7.3)".
std::string listing_length(std::string_view label, double metres);
std::string listing_angle(std::string_view label, double radians, int width = 3);
// Exponent field with 16 decimals in 25 columns ("0.xxxxD+yy" form).
std::string exp_field(double value);

// "0ERROR PJnnZ0" for system n.
std::string pj_error_title(int system);

// Listing lines shared by the set-ups: the semi-major axis and eccentricity
// squared of the ellipsoid, and the false easting and northing.
void list_spheroid(const EngineReport& report, double a, double es);
void list_false_origin(const EngineReport& report, double x0, double y0);
// The conics' lines of two standard parallels, and of the origin (central
// meridian and latitude of origin) of the conics and the polyconic.
void list_standard_parallels(const EngineReport& report, double lat1, double lat2);
void list_origin(const EngineReport& report, double lon0, double lat0);

// Message of the conic set-ups (system n) given two standard parallels
// symmetric about the equator.
void opposite_parallels_message(const EngineReport& report, int system);

}  // namespace vanta
