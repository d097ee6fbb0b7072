#include "vanta/foundation/calendar.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "vanta/foundation/text.hpp"

namespace vanta {
namespace {

constexpr std::array<std::string_view, 12> MONTHS = {"Jan.", "Feb.", "March", "April", "May",  "June",
                                                     "July", "Aug.", "Sept.", "Oct.",  "Nov.", "Dec."};
constexpr std::array<int, 13> CUMDAY = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr std::array<int, 13> LEAPDAY = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

int floor_div(int a, int b) {
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

bool is_leap_year(int year) {
  // Remainders of truncating division keep the sign of the year; the rule
  // reads the same on the proleptic calendar.
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int year_length(int year) { return is_leap_year(year) ? 366 : 365; }

namespace {

// The year and day of year of a date the date text can show; false beyond
// that range.  A negative date packs a negative year: -635 is year -1, day
// 365.
bool split_date(int date, int& year, int& day) {
  if (date > 9999999 || date < -999999) return false;
  if (date >= 0) {
    year = date / 1000;
    day = date % 1000;
  } else {
    year = (date + 2800000) / 1000 - 2800;
    day = (date + 2800000) % 1000;
  }
  return true;
}

}  // namespace

bool is_date(int jdate) {
  int year = 0, day = 0;
  return split_date(jdate, year, day) && day >= 1 && day <= year_length(year);
}

void nextime(int& jdate, int& jtime, int step) {
  // Every date, time and step of 32 bits is taken (a header may hold any of
  // them).  The date and its shift are 64-bit, and a date beyond the 32-bit
  // range ends at its edge; the time-of-day parts stay far inside int (at
  // most 214748 hours either way), so they are reckoned in int.
  long long date = jdate;
  long long shift = 0;
  if (date < 1000) {
    // A whole number of 400-year cycles makes the year positive.
    shift = ((-date / 1000) + 1) / 400 * 400000 + 400000;
    date += shift;
  }
  const int sign = step >= 0 ? 1 : -1;
  const unsigned a = step >= 0 ? static_cast<unsigned>(step) : 0u - static_cast<unsigned>(step);
  const int t = jtime;

  int s = sign * static_cast<int>(a % 100) + (t % 100);
  int carry = floor_div(s, 60);
  s -= 60 * carry;

  int m = sign * static_cast<int>((a / 100) % 100) + ((t / 100) % 100) + carry;
  carry = floor_div(m, 60);
  m -= 60 * carry;

  int h = sign * static_cast<int>(a / 10000) + (t / 10000) + carry;
  const int days = floor_div(h, 24);
  h -= 24 * days;
  jtime = h * 10000 + m * 100 + s;

  int d = static_cast<int>(date % 1000) + days;
  int y = static_cast<int>(date / 1000);
  while (d <= 0) {
    --y;
    d += year_length(y);
  }
  while (d > year_length(y)) {
    d -= year_length(y);
    ++y;
  }
  jdate = static_cast<int>(std::clamp<long long>(y * 1000LL + d - shift, INT_MIN, INT_MAX));
}

long long secsdiff64(int adate, int atime, int zdate, int ztime) {
  if (adate <= 1000 || zdate <= 1000) {
    const long long years = ((std::max(-static_cast<long long>(adate), -static_cast<long long>(zdate)) / 1000) + 1) /
                                400 * 400 +
                            400;
    const long long shifted_a = adate + 1000 * years, shifted_z = zdate + 1000 * years;
    if (shifted_a > INT_MAX || shifted_z > INT_MAX) return 0;  // no year of the calendar is that far back
    adate = static_cast<int>(shifted_a);
    zdate = static_cast<int>(shifted_z);
  }
  const long long aday = adate % 1000, zday = zdate % 1000;
  long long secs = ((24 * (zday - aday) + ztime / 10000 - atime / 10000) * 60 + (ztime / 100) % 100 -
                    (atime / 100) % 100) *
                       60 +
                   ztime % 100 - atime % 100;
  int ayear = adate / 1000;
  const int zyear = zdate / 1000;
  // Whole 400-year cycles first, each of the same number of days, when the
  // span holds any.
  if (const long long cycles = (static_cast<long long>(zyear) - ayear) / 400; cycles != 0) {
    constexpr long long CYCLE = 146097LL * 86400;
    secs += cycles * CYCLE;
    ayear += static_cast<int>(cycles * 400);
  }
  for (int y = ayear; y < zyear; ++y) secs += year_length(y) * 86400LL;
  for (int y = zyear; y < ayear; ++y) secs -= year_length(y) * 86400LL;
  return secs;
}

int secsdiff(int adate, int atime, int zdate, int ztime) {
  const long long secs = secsdiff64(adate, atime, zdate, ztime);
  return static_cast<int>(std::clamp<long long>(secs, INT_MIN, INT_MAX));
}

int time2sec(int time) {
  // From the magnitude as unsigned: even INT_MIN's hours (214748) give at
  // most 773095008 seconds, which int holds.
  const unsigned t = time < 0 ? 0u - static_cast<unsigned>(time) : static_cast<unsigned>(time);
  const int secs = static_cast<int>((t / 10000) * 3600 + ((t / 100) % 100) * 60 + t % 100);
  return time < 0 ? -secs : secs;
}

int step_size(int tstep) { return tstep == INT_MIN ? INT_MAX : std::abs(tstep); }

int sec2time(int secs) {
  const long long n = std::llabs(static_cast<long long>(secs));
  const long long time = (n / 3600) * 10000 + ((n / 60) % 60) * 100 + n % 60;
  return static_cast<int>(std::clamp<long long>(secs < 0 ? -time : time, INT_MIN, INT_MAX));
}

std::string hhmmss(int time) {
  const int h = time / 10000;
  if (h >= 10000) return pad("<TIMERROR>", 10);
  // Callers pass times of zero or more; magnitudes keep a negative time readable.
  const int m = std::abs(time / 100) % 100;
  const int s = std::abs(time % 100);
  return pad(strprintf("%d:%02d:%02d", h, m, s), 10);
}

std::string mmddyy(int date) {
  const std::string error = pad("<DATE ERROR>", 14);
  int year, day;
  if (!split_date(date, year, day)) return error;
  const auto& table = (is_leap_year(year) && day > 59) ? LEAPDAY : CUMDAY;
  int month = 0;
  for (int m = 1; m <= 12; ++m) {
    if (table[static_cast<std::size_t>(m)] >= day) {
      month = m;
      break;
    }
  }
  if (month == 0) return error;
  const int mday = day - table[static_cast<std::size_t>(month - 1)];
  const std::string year_text =
      year >= 1 ? strprintf("%04d", year) : strprintf("-%03d", std::abs(year) % 1000);
  return pad(strprintf("%s %d, %s", std::string(MONTHS[static_cast<std::size_t>(month - 1)]).c_str(),
                       mday, year_text.c_str()),
             14);
}

std::string dt2str(int date, int time) {
  int d = date, t = time;
  nextime(d, t, 0);
  return hhmmss(t) + mmddyy(d);
}

int currec(int jdate, int jtime, int sdate, int stime, int tstep, int& cdate, int& ctime) {
  if (tstep == 0) {
    cdate = sdate;
    ctime = stime;
    return 1;
  }
  if (jdate < -10000000 || jdate > 10000000) return -1;
  // Seconds in 64 bits: spans of more than about 68 years do not fit in 32.
  const long long n = secsdiff64(sdate, stime, jdate, jtime);
  if (n < 0) return -1;
  const long long p = time2sec(step_size(tstep));
  if (p == 0) return -1;  // a step of under one second is no step
  const long long k = n / p;
  if (k >= INT_MAX) return -1;  // no record number for it
  int d = sdate, t = stime;
  // Advance in pieces: as one HHMMSS step, more than about 24 years of
  // seconds would not fit in 32 bits.
  constexpr long long MAX_PIECE = 200000LL * 3600;  // 200000 hours
  for (long long left = k * p; left > 0; left -= std::min(left, MAX_PIECE))
    nextime(d, t, sec2time(static_cast<int>(std::min(left, MAX_PIECE))));
  cdate = d;
  ctime = t;
  return static_cast<int>(k + 1);
}

int jstep3(int jdate, int jtime, int sdate, int stime, int tstep) {
  if (tstep == 0) return 1;
  int cdate = 0, ctime = 0;
  const int rec = currec(jdate, jtime, sdate, stime, tstep, cdate, ctime);
  if (rec < 0) return -1;
  int d = jdate, t = jtime;
  nextime(d, t, 0);
  return (d == cdate && t == ctime) ? rec : -1;
}

bool currstep(int jdate, int jtime, int sdate, int stime, int tstep, int& cdate, int& ctime) {
  return currec(jdate, jtime, sdate, stime, tstep, cdate, ctime) > 0;
}

}  // namespace vanta
