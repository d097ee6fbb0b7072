// vanta proj: points through the cartographic transformation engine.
#include <cctype>
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli.hpp"
#include "textio.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/geo/engine.hpp"

namespace vanta::cli {

namespace {

constexpr int GEOGRAPHIC = 0;
constexpr int UTM = 1;
constexpr int STATE_PLANE = 2;
constexpr int DEGREES = 4;
constexpr int METRES = 2;
constexpr int GRS1980 = 8;
constexpr int MAX_SPHEROID = 21;

struct Side {
  int system = 0;
  int zone = 0;
  EngineParams params{};
  int unit = 0;
};

// The reference systems' names: a descriptive one and a short one, either
// accepted in any case instead of the code (listed in the usage text).
struct SystemName {
  int code;
  std::string_view name, short_name;
};
constexpr SystemName SYSTEM_NAMES[] = {
    {0, "geographic", "geo"},
    {1, "utm", "utm"},
    {2, "state-plane", "spcs"},
    {3, "albers", "aea"},
    {4, "lambert-conformal-conic", "lcc"},
    {5, "mercator", "merc"},
    {6, "polar-stereographic", "polar"},
    {7, "polyconic", "poly"},
    {8, "equidistant-conic", "eqdc"},
    {9, "transverse-mercator", "tmerc"},
    {10, "stereographic", "stere"},
    {11, "lambert-azimuthal", "laea"},
    {12, "azimuthal-equidistant", "aeqd"},
    {13, "gnomonic", "gnom"},
    {14, "orthographic", "ortho"},
    {15, "perspective", "nsper"},
    {16, "sinusoidal", "sinu"},
    {17, "equirectangular", "eqc"},
    {18, "miller", "mill"},
    {19, "van-der-grinten", "vandg"},
    {20, "oblique-mercator", "omerc"},
    {21, "robinson", "robin"},
    {22, "space-oblique-mercator", "som"},
    {23, "alaska", "alsk"},
};

// A system code, or the code of a system name.
int system_code(std::string_view text, std::string_view what) {
  const std::string name = upper(text);
  for (const SystemName& s : SYSTEM_NAMES)
    if (name == upper(s.name) || name == upper(s.short_name)) return s.code;
  if (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.front())) || name.front() == '+' ||
                        name.front() == '-')) {
    const int code = parse_int(text, what);
    if (code < 0 || code > ENGINE_MAXSYS)
      throw UsageError(std::string(what) + ": reference system code out of range 0..23: " + std::string(text));
    return code;
  }
  throw UsageError(std::string(what) + ": unknown reference system " + quoted(text) + " (try vanta proj --help)");
}

// SYS or SYS:ZONE, SYS a code or a name.  Projections other than UTM and
// state plane are keyed by a zone of 61 or more; the two sides get
// different default keys so that one projection with two sets of
// parameters is set up for each side.
void parse_system(std::string_view text, std::string_view what, int default_key, Side& side) {
  const std::size_t colon = text.find(':');
  side.system = system_code(text.substr(0, colon), what);
  if (colon != std::string_view::npos) {
    side.zone = parse_int(text.substr(colon + 1), what);
    // The engine takes the size of a zone (south zones are negative): the
    // most negative int has none.
    if (side.zone == INT_MIN)
      throw UsageError(std::string(what) + ": zone out of range: " + std::string(text.substr(colon + 1)));
  } else {
    side.zone = side.system == GEOGRAPHIC || side.system == UTM || side.system == STATE_PLANE ? 0 : default_key;
  }
  side.unit = side.system == GEOGRAPHIC ? DEGREES : METRES;
}

EngineParams parse_params(std::string_view text, std::string_view what) {
  EngineParams params{};
  std::size_t n = 0, start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    if (n == params.size()) throw UsageError(std::string(what) + ": more than 15 parameters");
    params[n++] = parse_double(text.substr(start, comma == std::string_view::npos ? comma : comma - start), what);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return params;
}

int parse_unit(std::string_view text, std::string_view what) {
  const int unit = parse_int(text, what);
  if (unit < 0 || unit > 6) throw UsageError(std::string(what) + ": unit code out of range 0..6: " + std::string(text));
  return unit;
}

// Options as NAME VALUE or NAME=VALUE.
std::map<std::string, std::string> parse_options(std::span<const std::string_view> args) {
  static const char* const KNOWN[] = {"--from",      "--to",      "--spheroid", "--from-params", "--to-params",
                                      "--from-unit", "--to-unit", "--nad27",    "--nad83",       "--record-length"};
  std::map<std::string, std::string> options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name(args[i]);
    std::optional<std::string> value;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    bool known = false;
    for (const char* k : KNOWN) known = known || name == k;
    if (!known) throw UsageError("proj: unknown argument \"" + std::string(args[i]) + "\" (try vanta proj --help)");
    if (!value) {
      if (i + 1 == args.size()) throw UsageError("proj: " + name + " needs a value");
      value = std::string(args[++i]);
    }
    if (options.count(name)) throw UsageError("proj: " + name + " given twice");
    options[name] = *value;
  }
  return options;
}

// Elements (from 0) that the system reads as packed angles: a field out of
// range would stop the engine's process, so the tool refuses it first.
std::vector<std::size_t> packed_angle_elements(int system, const EngineParams& p) {
  switch (system) {
    case 3: case 4: case 8: return {2, 3, 4, 5};  // the conics: parallels, meridian, origin
    case 16: case 18: case 19: case 21: return {4};  // a central meridian alone
    case 20:  // two points and the origin's latitude, or azimuth, longitude and latitude of the centre
      return p[12] == 0 ? std::vector<std::size_t>{5, 8, 9, 10, 11} : std::vector<std::size_t>{3, 4, 5};
    case 0: case 1: case 2: case 22: case 23: return {};  // no angles among the parameters
    default: return {4, 5};  // a centre or a meridian and a latitude
  }
}

void check_packed_angles(const Side& side, std::string_view what) {
  for (std::size_t k : packed_angle_elements(side.system, side.params))
    if (!packed_angle_valid(side.params[k]))
      throw UsageError(std::string(what) + ": parameter " + std::to_string(k + 1) +
                       " is not a packed angle (sign * (D * 1000000 + M * 1000 + S), at most 360 degrees, "
                       "60 minutes, 60 seconds): " +
                       strprintf("%.17g", side.params[k]));
}

// The engine's message without its layout: runs of blanks as one.
std::string plain(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == ' ' && (result.empty() || result.back() == ' ')) continue;
    result.push_back(c);
  }
  if (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

// The state plane zone files and the two units the engine opens them on
// (free pool units below the log's).
struct ZoneFiles {
  std::string nad27, nad83;
  int length = ZONE_RECORD_BYTES;
  int unit27 = 0, unit83 = 0;
};

int free_unit_below(int unit) {
  for (int u = unit - 1; u >= FIRST_POOL_UNIT; --u)
    if (!unit_is_open(u)) return u;
  throw UsageError("proj: no free unit for the state plane files");
}

}  // namespace

int run_proj(std::span<const std::string_view> args) {
  if (wants_help(args)) {
    std::fputs(PROJ_USAGE, out());
    return 0;
  }
  auto options = parse_options(args);
  if (!options.count("--from") || !options.count("--to"))
    throw UsageError("proj: --from and --to are required (try vanta proj --help)");
  Side in, to;
  parse_system(options["--from"], "proj: --from", 61, in);
  parse_system(options["--to"], "proj: --to", 62, to);
  const int spheroid = options.count("--spheroid") ? parse_int(options["--spheroid"], "proj: --spheroid") : GRS1980;
  if (spheroid > MAX_SPHEROID)
    throw UsageError("proj: --spheroid: code out of range 0..21 (negative for the axes of parameters 1 and 2): " +
                     options["--spheroid"]);
  if (options.count("--from-params")) in.params = parse_params(options["--from-params"], "proj: --from-params");
  if (options.count("--to-params")) to.params = parse_params(options["--to-params"], "proj: --to-params");
  check_packed_angles(in, "proj: --from-params");
  check_packed_angles(to, "proj: --to-params");
  // The zone is the key of a projection's set-up, and the engine treats
  // the same system and key on both sides as no conversion at all.
  if (in.system == to.system && in.zone == to.zone && in.system > STATE_PLANE && in.params != to.params)
    throw UsageError("proj: --from and --to name the same projection and key with different parameters: "
                     "give each side its own key (SYS:ZONE)");
  if (options.count("--from-unit")) in.unit = parse_unit(options["--from-unit"], "proj: --from-unit");
  if (options.count("--to-unit")) to.unit = parse_unit(options["--to-unit"], "proj: --to-unit");

  ZoneFiles zones;
  if (options.count("--nad27")) zones.nad27 = options["--nad27"];
  if (options.count("--nad83")) zones.nad83 = options["--nad83"];
  if (options.count("--record-length")) {
    zones.length = parse_int(options["--record-length"], "proj: --record-length");
    if (zones.length < ZONE_RECORD_BYTES)
      throw UsageError("proj: --record-length: a zone record has " + std::to_string(ZONE_RECORD_BYTES) + " bytes");
  }

  // The engine's messages (set-up and projection failures) go to the log.
  const int log = initlog3("VANTA PROJ");
  zones.unit27 = free_unit_below(LAST_POOL_UNIT + 1);
  zones.unit83 = free_unit_below(zones.unit27);
  // A set-up that the parameters do not allow fails every point alike: the
  // points still get their lines, and the run its failure at the end.
  int setup_status = 0;
  std::string setup_message;
  std::string line;
  read_pairs("proj", [&](double x, double y, long) {
    EnginePoint result{0, 0};
    int status = 0;
    gtpz0({x, y}, in.system, in.zone, in.params, in.unit, spheroid, 0, 1, log, log, result, to.system, to.zone,
          to.params, to.unit, zones.unit27, zones.unit83, zones.nad27, zones.nad83, zones.length, status);
    line.clear();
    if (status != 0) {
      // A failed conversion leaves no point.
      line += "nan nan";
      if (setup_status == 0 && engine_outcome().failed_in_setup) {
        setup_status = status;
        setup_message = plain(engine_outcome().message);
      }
    } else {
      append_general(line, result[0], 17);
      line.push_back(' ');
      append_general(line, result[1], 17);
    }
    line.push_back(' ');
    append_integer(line, status);
    say(line);
  });
  if (setup_status != 0)
    throw UsageError("proj: the conversion cannot be set up (engine status " + std::to_string(setup_status) +
                     (setup_message.empty() ? std::string() : ": " + setup_message) + ")");
  return 0;
}

}  // namespace vanta::cli
