// The usage texts of vanta and its subcommands.
#include "cli.hpp"

namespace vanta::cli {

// Adjacent literals join into one string with a newline at the end of each line.
const char* const MAIN_USAGE =
    "usage: vanta SUBCOMMAND [ARGUMENTS]\n"
    "\n"
    "A shell's window on the vanta library.\n"
    "\n"
    "Subcommands:\n"
    "  date   date and time arithmetic on YYYYDDD dates and HHMMSS times\n"
    "  proj   points through the cartographic transformation engine\n"
    "  grid   longitude/latitude to cells of a grid of the grid description file\n"
    "  desc   the description of a gridded file\n"
    "\n"
    "vanta SUBCOMMAND --help shows the subcommand's usage.\n"
    "\n"
    "Results go to standard output.  The library's log goes to standard error\n"
    "unless LOGFILE names a new file (or /dev/null).  Exit status: 0 on success,\n"
    "2 with a one-line message on standard error on bad use.\n";

const char* const DATE_USAGE =
    "usage: vanta date OPERATION ARGUMENTS\n"
    "\n"
    "Dates are YYYYDDD (year * 1000 + day of year, -999999..9999999), times and\n"
    "time steps HHMMSS (signed; hours may exceed 23).\n"
    "\n"
    "  vanta date next DATE TIME STEP\n"
    "      the date and time STEP later (or earlier): \"DATE HHMMSS\"\n"
    "  vanta date diff DATE1 TIME1 DATE2 TIME2\n"
    "      seconds from the first instant to the second\n"
    "  vanta date str DATE TIME\n"
    "      the date and time as text (\"12:00:00  July 4, 2019\")\n"
    "  vanta date rec DATE TIME SDATE STIME TSTEP\n"
    "      record number of the step holding the instant in a file starting at\n"
    "      SDATE STIME with step TSTEP, and that step's date and time:\n"
    "      \"RECORD DATE HHMMSS\", or -1 before the start\n"
    "  vanta date ymd YYYYMMDD\n"
    "      the calendar date as YYYYDDD\n"
    "  vanta date greg YYYYDDD\n"
    "      the date as YYYYMMDD\n";

// run_proj writes this with fputs when help is asked for, so the text is printed as it stands. Its
// ranges match the checks in proj.cpp: system codes 0..23, units 0..6, spheroid at most 21, and at
// most 15 parameters. The default keys 61 and 62 are the ones run_proj passes to parse_system.
// Degrees and metres are unit codes 4 and 2, and 8 is the GRS 1980 default. The Lambert conformal
// conic parameters 3 to 6 are the elements, counted from 0 as 2 to 5, that the tool checks as
// packed angles.
const char* const PROJ_USAGE =
    "usage: vanta proj --from SYS[:ZONE] --to SYS[:ZONE] [--spheroid CODE]\n"
    "                  [--from-params P1,...,P15] [--to-params P1,...,P15]\n"
    "                  [--from-unit U] [--to-unit U]\n"
    "                  [--nad27 FILE] [--nad83 FILE] [--record-length N]\n"
    "\n"
    "Reads points \"X Y\" (one per line; blank lines are skipped) on standard\n"
    "input and writes \"X Y STATUS\" for each, with 17 significant digits.\n"
    "STATUS is the engine's: 0 for success, otherwise an error code, and the\n"
    "point is written as \"nan nan\".\n"
    "\n"
    "Reference systems: 0 geographic (X longitude, Y latitude), 1 UTM, 2 state\n"
    "plane, 3 Albers conical equal-area, 4 Lambert conformal conic, 5 Mercator,\n"
    "6 polar stereographic, 7 polyconic, 8 equidistant conic, 9 transverse\n"
    "Mercator, 10 stereographic, 11 Lambert azimuthal equal-area, 12 azimuthal\n"
    "equidistant, 13 gnomonic, 14 orthographic, 15 general vertical near-side\n"
    "perspective, 16 sinusoidal, 17 equirectangular, 18 Miller cylindrical,\n"
    "19 Van der Grinten I, 20 oblique Mercator (Hotine), 21 Robinson, 22 space\n"
    "oblique Mercator, 23 modified stereographic conformal (Alaska).\n"
    "\n"
    "ZONE: the UTM zone (negative south; 0 on the output side picks it from the\n"
    "point), the state plane zone, or for other projections a key of 61 or more\n"
    "(default 61 for --from, 62 for --to).\n"
    "Units: 0 radians, 1 U.S. survey feet, 2 metres, 3 arc seconds, 4 degrees,\n"
    "5 international feet, 6 the legal unit of a state plane zone.  Defaults:\n"
    "degrees for geographic, metres for projections.\n"
    "Spheroid: 0..21 (default 8, GRS 1980); negative takes the axes from\n"
    "parameters 1 and 2.\n"
    "Parameters: the engine's 15 (missing ones are 0); angles are packed\n"
    "degrees-minutes-seconds, sign * (D * 1000000 + M * 1000 + S).  Lambert\n"
    "conformal conic: 3 and 4 the standard parallels, 5 the central meridian,\n"
    "6 the latitude of origin, 7 and 8 false easting and northing.\n"
    "State plane: the spheroid names the datum (0 NAD 1927, 8 NAD 1983) and the\n"
    "zone records are read from --nad27 or --nad83, files of fixed-length\n"
    "records (--record-length, default 108 bytes).\n";

// Worked example of the cell formula: x = XORIG + 1.5 * XCELL gives X = 2.5, which lies in cell 2
// because 2 <= 2.5 < 3.
const char* const GRID_USAGE =
    "usage: vanta grid NAME [--inverse]\n"
    "\n"
    "NAME is a grid of the grid description file (logical name GRIDDESC) whose\n"
    "coordinate system is Lambert conformal conic.\n"
    "\n"
    "Reads \"LON LAT\" lines (degrees, east and north positive) on standard\n"
    "input and writes \"X Y COL ROW\": X and Y the position in cell units\n"
    "(X = (x - XORIG) / XCELL + 1, so cell i spans i <= X < i + 1) and COL, ROW\n"
    "the cell holding it.  Cells outside the grid are written as they are.\n"
    "\n"
    "With --inverse, reads \"X Y\" in cell units and writes \"LON LAT\".\n";

// A logical name is tried first, and only when no such environment variable is set is NAME taken
// as a path.
const char* const DESC_USAGE =
    "usage: vanta desc NAME\n"
    "\n"
    "Opens NAME read-only and writes its description: the opening report, one\n"
    "line per variable (name, units, type, description) and the time steps\n"
    "present.  NAME is a logical name (an environment variable holding the\n"
    "path) or, when no such variable is set, a path.\n";

}  // namespace vanta::cli
