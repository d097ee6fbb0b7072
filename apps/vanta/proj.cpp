// vanta proj: points through the cartographic transformation engine.
#include <map>
#include <optional>
#include <string>

#include "cli.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/projections/state_plane.hpp"

namespace vanta::cli {

namespace {

constexpr int GEOGRAPHIC = 0;
constexpr int UTM = 1;
constexpr int STATE_PLANE = 2;
constexpr int DEGREES = 4;
constexpr int METRES = 2;
constexpr int GRS1980 = 8;

struct Side {
  int system = 0;
  int zone = 0;
  EngineParams params{};
  int unit = 0;
};

// SYS or SYS:ZONE.  Projections other than UTM and state plane are keyed by
// a zone of 61 or more; the two sides get different default keys so that
// one projection with two sets of parameters is set up for each side.
void parse_system(std::string_view text, std::string_view what, int default_key, Side& side) {
  const std::size_t colon = text.find(':');
  side.system = parse_int(text.substr(0, colon), what);
  if (side.system < 0 || side.system > ENGINE_MAXSYS)
    throw UsageError(std::string(what) + ": reference system code out of range 0..23: " + std::string(text));
  if (colon != std::string_view::npos) {
    side.zone = parse_int(text.substr(colon + 1), what);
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

std::string number(double v) { return strprintf("%.17g", v); }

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
  if (options.count("--from-params")) in.params = parse_params(options["--from-params"], "proj: --from-params");
  if (options.count("--to-params")) to.params = parse_params(options["--to-params"], "proj: --to-params");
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
  read_pairs("proj", [&](double x, double y, long) {
    EnginePoint result{0, 0};
    int status = 0;
    gtpz0({x, y}, in.system, in.zone, in.params, in.unit, spheroid, 0, 1, log, log, result, to.system, to.zone,
          to.params, to.unit, zones.unit27, zones.unit83, zones.nad27, zones.nad83, zones.length, status);
    // A failed conversion leaves no point.
    say((status != 0 ? std::string("nan nan") : number(result[0]) + " " + number(result[1])) + " " +
        std::to_string(status));
  });
  return 0;
}

}  // namespace vanta::cli
