/*
 * Gives the UTC date and whole hour at which an observation samples the model, moving the date by
 * a day through the calendar when the local time lies outside 0 to 24 hours.
 */
#include "common/sampling.hpp"

#include <cmath>

#include "vanta/foundation/calendar.hpp"

namespace vanta::program {

SamplingFault sampling_instant(int jday, int utc, double local_time, int& date, int& time) {
  if (utc < 0 || utc > LAST_UTC_SECOND) return SamplingFault::utc;
  if (!is_date(jday)) return SamplingFault::jday;
  // UTC hours in 32-bit arithmetic, as the local time was formed.
  const float hours = static_cast<float>(utc) / 3600.0f;
  // 86399 s gives 23.9997 h, which rounds to 24 and so to 240000.
  time = static_cast<int>(std::lround(hours)) * 10000;
  date = jday;
  int midnight = 0;
  if (std::signbit(local_time))
    nextime(date, midnight, 240000);
  else if (local_time >= 24.0)
    nextime(date, midnight, -240000);
  return SamplingFault::none;
}

}  // namespace vanta::program
