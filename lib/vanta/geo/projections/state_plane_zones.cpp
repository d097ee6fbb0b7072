// The datums of the state plane zones: the zone codes of NAD 1927 and NAD
// 1983 in the order of their zone files' records, and the legal unit of
// each state's NAD 1983 coordinates.
#include <algorithm>
#include <array>

#include "vanta/geo/internal/state_plane.hpp"

namespace vanta {
namespace {

// Both datum tables have this many slots; NAD 1983 lists only 124 codes, so its last 10 slots hold
// 0.
constexpr std::size_t ZONE_SLOTS = 134;

// Zone codes (state number * 100 + zone) in record order.
constexpr std::array<int, ZONE_SLOTS> NAD27 = {
    101,  102,  201,  202,  203,  301,  302,  401,  402,  403,  404,  405,  406,  407,  501,  502,  503,
    600,  700,  901,  902,  903,  1001, 1002, 1101, 1102, 1103, 1201, 1202, 1301, 1302, 1401, 1402, 1501,
    1502, 1601, 1602, 1701, 1702, 1703, 1801, 1802, 1900, 2001, 2002, 2101, 2102, 2103, 2111, 2112, 2113,
    2201, 2202, 2203, 2301, 2302, 2401, 2402, 2403, 2501, 2502, 2503, 2601, 2602, 2701, 2702, 2703, 2800,
    2900, 3001, 3002, 3003, 3101, 3102, 3103, 3104, 3200, 3301, 3302, 3401, 3402, 3501, 3502, 3601, 3602,
    3701, 3702, 3800, 3901, 3902, 4001, 4002, 4100, 4201, 4202, 4203, 4204, 4205, 4301, 4302, 4303, 4400,
    4501, 4502, 4601, 4602, 4701, 4702, 4801, 4802, 4803, 4901, 4902, 4903, 4904, 5001, 5002, 5003, 5004,
    5005, 5006, 5007, 5008, 5009, 5010, 5101, 5102, 5103, 5104, 5105, 5201, 5202, 5300, 5400};

// The position in this table plus one is the record number in the NAD 1983 zone file.
constexpr std::array<int, ZONE_SLOTS> NAD83 = {
    101,  102,  201,  202,  203,  301,  302,  401,  402,  403,  404,  405,  406,  501,  502,  503,  600,
    700,  901,  902,  903,  1001, 1002, 1101, 1102, 1103, 1201, 1202, 1301, 1302, 1401, 1402, 1501, 1502,
    1600, 1601, 1602, 1701, 1702, 1703, 1801, 1802, 1900, 2001, 2002, 2111, 2112, 2113, 2201, 2202, 2203,
    2301, 2302, 2401, 2402, 2403, 2500, 2600, 2701, 2702, 2703, 2800, 2900, 3001, 3002, 3003, 3101, 3102,
    3103, 3104, 3200, 3301, 3302, 3401, 3402, 3501, 3502, 3601, 3602, 3701, 3702, 3800, 3900, 4001, 4002,
    4100, 4201, 4202, 4203, 4204, 4205, 4301, 4302, 4303, 4400, 4501, 4502, 4601, 4602, 4701, 4702, 4801,
    4802, 4803, 4901, 4902, 4903, 4904, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5010, 5101,
    5102, 5103, 5104, 5105, 5200};

// Legal unit of the NAD 1983 coordinates of each state (zone code / 100):
// the foot its law names, metres where it names none.
constexpr int US_FEET = 1, METRES = 2, INTL_FEET = 5;
// Indexed directly by state number, 0 to 54, so entry 0 is never returned.
constexpr std::array<int, 55> NADUT = {
    0,  // no state 0
    METRES,    INTL_FEET, METRES,    US_FEET, US_FEET, US_FEET, US_FEET, METRES,  US_FEET,   // 1-9
    US_FEET,   US_FEET,   METRES,    US_FEET, METRES,  METRES,  US_FEET, METRES,  METRES,    // 10-18
    US_FEET,   US_FEET,   INTL_FEET, METRES,  US_FEET, METRES,  INTL_FEET, METRES, METRES,   // 19-27
    METRES,    US_FEET,   US_FEET,   US_FEET, US_FEET, INTL_FEET, METRES, US_FEET, INTL_FEET,  // 28-36
    US_FEET,   METRES,    INTL_FEET, METRES,  US_FEET, US_FEET, METRES,  METRES,  US_FEET,   // 37-45
    US_FEET,   METRES,    US_FEET,   METRES,  METRES,  METRES,  METRES,  METRES,  METRES};   // 46-54


// Returns null for any spheroid other than the two datums; every caller below treats null as "no
// such datum".
const std::array<int, ZONE_SLOTS>* datum_table(int spheroid) {
  if (spheroid == NAD27_SPHEROID) return &NAD27;
  if (spheroid == NAD83_SPHEROID) return &NAD83;
  return nullptr;
}

}  // namespace

// Spans all 134 slots, zero slots included; an empty span marks a spheroid with no zones, which
// state_plane_setup rejects.
std::span<const int> state_plane_zone_codes(int spheroid) {
  const auto* table = datum_table(spheroid);
  if (!table) return {};
  return *table;
}

// Returns the 1-based record number, or 0 when the datum or zone is unknown. Zone 0 is refused
// first, because the zero slots would otherwise match it. Example: code 600 is the 18th NAD 1927
// entry but the 17th NAD 1983 one, giving 18 and 17.
int state_plane_record_number(int spheroid, int zone) {
  const auto* table = datum_table(spheroid);
  if (!table || zone == 0) return 0;
  const auto it = std::find(table->begin(), table->end(), zone);
  return it == table->end() ? 0 : static_cast<int>(it - table->begin()) + 1;
}

// Every NAD 1927 zone gives US feet. Any other spheroid, or a state number outside 1 to 54, gives
// 6. Example: NAD 1983 zone 3101 gives state 31, which is US_FEET, so 1.
int state_plane_legal_unit(int spheroid, int zone) {
  if (spheroid == NAD27_SPHEROID) return US_FEET;
  if (spheroid != NAD83_SPHEROID) return 6;
  const int state = zone / 100;
  if (state < 1 || state >= static_cast<int>(NADUT.size())) return 6;
  return NADUT[static_cast<std::size_t>(state)];
}

}  // namespace vanta
