// When trackprobe samples the model for an observation, a rule that the
// table's readers (vanta pairs) apply again to the table's lines.
#pragma once

namespace vanta::program {

// The last second of a UTC day that an observation record may give.
inline constexpr int LAST_UTC_SECOND = 86399;

// Why a record has no sampling instant.
enum class SamplingFault { none, utc, jday };

// The date and hour at which an observation samples the model: the UTC
// hour nearest to `utc` seconds (halves up, so 24 h is possible, HHMMSS
// not normalised), on the UTC date of the record.  JDAY is the local date
// and `local_time` the local hours (UTC hours minus the time zone): the
// UTC date is the day after JDAY when the local time is negative (the
// local day has not yet begun in UTC terms) and the day before when it is
// 24 h or more, reckoned with the calendar so that year ends roll over.
// A UTC outside 0..LAST_UTC_SECOND or a JDAY that is not a date gives its
// fault and leaves the outputs alone.
SamplingFault sampling_instant(int jday, int utc, double local_time, int& date, int& time);

}  // namespace vanta::program
