// The modelling calendar against the civil calendar of <chrono>: every
// instant (YYYYDDD, HHMMSS) is turned into seconds on the proleptic Gregorian
// time line by the standard library, and the library's arithmetic must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <random>
#include <string>

#include "vanta/foundation/calendar.hpp"

namespace vanta {
namespace {

namespace chr = std::chrono;

long long floor_div(long long a, long long b) {
  long long q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// ---------------------------------------------------------------- oracle --
// A date packs year * 1000 + day; for a negative year the day is still
// 1..366, so the year is the floor of date / 1000.
chr::sys_days oracle_day(long long date) {
  const long long y = floor_div(date, 1000);
  const long long d = date - 1000 * y;
  return chr::sys_days(chr::year(static_cast<int>(y)) / chr::January / 1) + chr::days(d - 1);
}

long long oracle_seconds(long long date, long long time) {
  const long long h = time / 10000, m = (time / 100) % 100, s = time % 100;
  return oracle_day(date).time_since_epoch().count() * 86400LL + h * 3600 + m * 60 + s;
}

struct Instant {
  int date;
  int time;
  bool operator==(const Instant&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Instant& i) { return os << i.date << ":" << i.time; }

Instant oracle_instant(long long secs) {
  const long long days = floor_div(secs, 86400);
  const long long of_day = secs - days * 86400;
  const chr::sys_days sd{chr::days(days)};
  const chr::year_month_day ymd{sd};
  const int y = static_cast<int>(ymd.year());
  const long long doy = (sd - chr::sys_days(ymd.year() / chr::January / 1)).count() + 1;
  return {static_cast<int>(y * 1000LL + doy),
          static_cast<int>(of_day / 3600 * 10000 + of_day / 60 % 60 * 100 + of_day % 60)};
}

long long oracle_step_seconds(long long step) {
  const long long a = step < 0 ? -step : step;
  const long long secs = a / 10000 * 3600 + a / 100 % 100 * 60 + a % 100;
  return step < 0 ? -secs : secs;
}

// The date text: month names and the year form are the calendar's own, the
// month and day come from <chrono>.
std::string oracle_mmddyy(int date) {
  static const char* const names[] = {"Jan.", "Feb.", "March", "April", "May",  "June",
                                      "July", "Aug.", "Sept.", "Oct.",  "Nov.", "Dec."};
  const chr::year_month_day ymd{oracle_day(date)};
  const int y = static_cast<int>(ymd.year());
  char year_text[16];
  if (y >= 1)
    std::snprintf(year_text, sizeof year_text, "%04d", y);
  else
    std::snprintf(year_text, sizeof year_text, "-%03d", (-y) % 1000);
  std::string text = std::string(names[static_cast<unsigned>(ymd.month()) - 1]) + " " +
                     std::to_string(static_cast<unsigned>(ymd.day())) + ", " + year_text;
  text.resize(14, ' ');
  return text;
}

Instant stepped(int date, int time, int step) {
  nextime(date, time, step);
  return {date, time};
}

// ------------------------------------------------------------ worked cases --

struct StepCase {
  Instant from;
  int step;
  Instant to;
};

TEST(Nextime, WorkedCases) {
  const StepCase cases[] = {
      {{2019365, 230000}, 10000, {2020001, 0}},      // year roll-over
      {{2020001, 0}, -10000, {2019365, 230000}},     // and back
      {{2020059, 120000}, 240000, {2020060, 120000}},  // 29 February 2020
      {{2100059, 0}, 240000, {2100060, 0}},          // 2100 is not leap: 1 March
      {{2000059, 0}, 240000, {2000060, 0}},          // 2000 is: 29 February
      {{2000366, 0}, 240000, {2001001, 0}},
      {{2019185, 0}, -5901, {2019184, 230059}},      // minus 59 min 1 s
      {{2019000, 0}, 0, {2018365, 0}},               // step 0 normalises day 0
      {{2019001, 240000}, 0, {2019002, 0}},          // ... time 240000
      {{2019001, 7500}, 0, {2019001, 11500}},        // ... minutes 75
      {{0, 0}, 0, {-635, 0}},                        // year 0 day 0 = 31 Dec year -1
      {{2019185, 0}, 1000000, {2019189, 40000}},     // 100 hours
      {{1, 0}, -240000, {-635, 0}},                  // 1 Jan year 0 back to 31 Dec -1
      {{366, 0}, 240000, {1001, 0}},                 // year 0 is leap: day 366 -> year 1 day 1
      {{-3635, 0}, 240000, {-3634, 0}},              // year -4 is leap: day 365 -> day 366
      {{-3634, 0}, 240000, {-2999, 0}},              // ... and then 1 Jan -3
      {{-398999, 0}, -240000, {-399634, 0}},         // 1 Jan -399 -> 31 Dec -400 (leap)
      {{-999999, 0}, -240000, {-1000635, 0}},        // 1 Jan -1000 -> 31 Dec -1001
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stepped(c.from.date, c.from.time, c.step), c.to) << c.from << " step " << c.step;
    // The oracle must agree with the worked value (guards the table itself).
    EXPECT_EQ(oracle_instant(oracle_seconds(c.from.date, c.from.time) + oracle_step_seconds(c.step)), c.to)
        << c.from << " step " << c.step;
  }
}

TEST(Secsdiff, WorkedCases) {
  EXPECT_EQ(secsdiff(2019365, 230000, 2020001, 0), 3600);
  EXPECT_EQ(secsdiff(2020001, 0, 2021001, 0), 31622400);
  EXPECT_EQ(secsdiff(2021001, 0, 2020001, 0), -31622400);
  EXPECT_EQ(secsdiff(2019001, 0, 2020001, 0), 31536000);
  // across year 0 and the year shift used for small and negative dates
  EXPECT_EQ(secsdiff(-635, 0, 1, 0), 86400);
  EXPECT_EQ(secsdiff(1000, 0, 1001, 0), 86400);  // year 1 day 0 -> day 1
  EXPECT_EQ(secsdiff(-3635, 0, -2999, 0), 2 * 86400);

}

TEST(Conversions, Time2secAndSec2time) {
  EXPECT_EQ(time2sec(-13000), -5400);
  EXPECT_EQ(time2sec(1000000), 360000);
  EXPECT_EQ(time2sec(0), 0);
  EXPECT_EQ(sec2time(90000), 250000);
  EXPECT_EQ(sec2time(-5400), -13000);
  EXPECT_EQ(sec2time(59), 59);
  EXPECT_EQ(sec2time(3600 * 100), 1000000);
}

// A file's header may hold any int as a date, a time or a step: every
// routine gives a defined result, and a date beyond int ends at its edge.
TEST(Conversions, EveryIntIsTaken) {
  for (int step : {INT_MIN, INT_MAX})
    EXPECT_EQ(stepped(2019185, 0, step),
              oracle_instant(oracle_seconds(2019185, 0) + oracle_step_seconds(step)))
        << step;
  EXPECT_EQ(stepped(2019185, INT_MIN, 0), oracle_instant(oracle_seconds(2019185, INT_MIN)));
  EXPECT_EQ(stepped(INT_MIN, 0, 0), Instant(INT_MIN, 0));     // its own year: nothing to normalise
  EXPECT_EQ(stepped(INT_MAX, 0, 0), Instant(INT_MAX, 0));     // day 647 is beyond the last year of int
  EXPECT_EQ(stepped(2147483300, 0, 240000), Instant(2147483301, 0));
  EXPECT_EQ(stepped(2147483365, 0, 240000), Instant(INT_MAX, 0));  // the next day is beyond int
  EXPECT_EQ(time2sec(INT_MIN), -773095008);
  EXPECT_EQ(time2sec(INT_MAX), 773095007);
  EXPECT_EQ(sec2time(INT_MAX), INT_MAX);  // 596523 hours: beyond int as HHMMSS
  EXPECT_EQ(sec2time(-773095008), INT_MIN);
  EXPECT_EQ(step_size(INT_MIN), INT_MAX);
  EXPECT_EQ(step_size(-10000), 10000);
  EXPECT_EQ(jstep3(2019185, 0, 2019185, 0, INT_MIN), 1);
}

TEST(Texts, HhmmssMmddyyDt2str) {
  struct Row { int time; const char* text; };
  for (const Row& r : {Row{0, "0:00:00   "}, Row{50709, "5:07:09   "}, Row{1000000, "100:00:00 "},
                       Row{235959, "23:59:59  "}, Row{99995959, "9999:59:59"}, Row{100000000, "<TIMERROR>"}})
    EXPECT_EQ(hhmmss(r.time), r.text) << r.time;

  struct DateRow { int date; const char* text; };
  for (const DateRow& r : {DateRow{2019185, "July 4, 2019  "}, DateRow{2020060, "Feb. 29, 2020 "},
                           DateRow{2019366, "<DATE ERROR>  "}, DateRow{999001, "Jan. 1, 0999  "},
                           DateRow{-635, "Dec. 31, -001 "}, DateRow{2019000, "Jan. 0, 2019  "},
                           DateRow{10000000, "<DATE ERROR>  "}, DateRow{-1000000, "<DATE ERROR>  "},
                           DateRow{9999365, "Dec. 31, 9999 "}, DateRow{366, "Dec. 31, -000 "},
                           DateRow{2019060, "March 1, 2019 "}, DateRow{2020244, "Aug. 31, 2020 "},
                           DateRow{-998999, "Jan. 1, -999  "}})
    EXPECT_EQ(mmddyy(r.date), r.text) << r.date;

  EXPECT_EQ(dt2str(2019185, 120000), "12:00:00  July 4, 2019  ");
  EXPECT_EQ(dt2str(2019001, 240000), "0:00:00   Jan. 2, 2019  ");  // normalised first
  EXPECT_EQ(dt2str(0, 10000), "1:00:00   Dec. 31, -001 ");
}

TEST(Records, CurrecJstep3Currstep) {
  int cdate = -1, ctime = -1;
  EXPECT_EQ(currec(2019185, 133000, 2019185, 0, 10000, cdate, ctime), 14);
  EXPECT_EQ(Instant(cdate, ctime), Instant(2019185, 130000));
  EXPECT_EQ(jstep3(2019185, 133000, 2019185, 0, 10000), -1);
  EXPECT_EQ(jstep3(2019185, 130000, 2019185, 0, 10000), 14);
  EXPECT_EQ(jstep3(2019184, 370000, 2019185, 0, 10000), 14);  // the instant is normalised
  EXPECT_EQ(jstep3(2019185, 130000, 2019185, 0, -10000), 14);  // a negative step by its size

  cdate = 7, ctime = 8;
  EXPECT_EQ(currec(2019184, 230000, 2019185, 0, 10000, cdate, ctime), -1);  // before the start
  EXPECT_EQ(Instant(cdate, ctime), Instant(7, 8));
  EXPECT_FALSE(currstep(2019184, 230000, 2019185, 0, 10000, cdate, ctime));
  EXPECT_EQ(currec(20000000, 0, 2019185, 0, 10000, cdate, ctime), -1);  // out of range
  EXPECT_EQ(Instant(cdate, ctime), Instant(7, 8));

  EXPECT_EQ(currec(1, 1, 2019185, 60000, 0, cdate, ctime), 1);  // step 0: one record
  EXPECT_EQ(Instant(cdate, ctime), Instant(2019185, 60000));
  EXPECT_EQ(jstep3(1, 1, 2019185, 60000, 0), 1);

  // 30 years of hourly steps: the step's time must not be formed as one
  // HHMMSS value beyond 2^31 (fault: it wrapped to a date decades earlier).
  EXPECT_EQ(currec(2030001, 1500, 2000001, 0, 10000, cdate, ctime), 10958 * 24 + 1);
  EXPECT_EQ(Instant(cdate, ctime), Instant(2030001, 0));

  EXPECT_TRUE(currstep(2020060, 10000, 2020059, 0, 240000, cdate, ctime));
  EXPECT_EQ(Instant(cdate, ctime), Instant(2020060, 0));
}

TEST(LeapYears, AgreeWithChrono) {
  for (int y = -2000; y <= 3000; ++y)
    ASSERT_EQ(is_leap_year(y), chr::year(y).is_leap()) << y;
}

// ------------------------------------------------------- randomised cases --

// Normalised instants over years -1200..3000 (negative years, year 0 and
// several 400-year cycles).
struct Sampler {
  std::mt19937 rng{20261213};
  Instant instant(int y0 = -1200, int y1 = 3000) {
    const int y = std::uniform_int_distribution<int>(y0, y1)(rng);
    const int len = chr::year(y).is_leap() ? 366 : 365;
    const int d = std::uniform_int_distribution<int>(1, len)(rng);
    const int secs = std::uniform_int_distribution<int>(0, 86399)(rng);
    return {y * 1000 + d, secs / 3600 * 10000 + secs / 60 % 60 * 100 + secs % 60};
  }
  // A step of up to ~11 years either way, in HHMMSS with minutes and seconds
  // below 60.
  int step() {
    const int h = std::uniform_int_distribution<int>(0, 99999)(rng);
    const int m = std::uniform_int_distribution<int>(0, 59)(rng);
    const int s = std::uniform_int_distribution<int>(0, 59)(rng);
    const int magnitude = h * 10000 + m * 100 + s;
    return std::bernoulli_distribution(0.5)(rng) ? magnitude : -magnitude;
  }
};

TEST(Randomised, NextimeSecsdiffAndConversionsAgreeWithChrono) {
  Sampler s;
  for (int i = 0; i < 20000; ++i) {
    const Instant a = s.instant();
    const int step = s.step();
    const long long secs = oracle_step_seconds(step);
    const Instant b = stepped(a.date, a.time, step);
    ASSERT_EQ(b, oracle_instant(oracle_seconds(a.date, a.time) + secs)) << a << " step " << step;
    ASSERT_EQ(stepped(b.date, b.time, -step), a) << a << " step " << step;
    ASSERT_EQ(secsdiff(a.date, a.time, b.date, b.time), secs) << a << " -> " << b;
    ASSERT_EQ(secsdiff(b.date, b.time, a.date, a.time), -secs) << a << " -> " << b;
    ASSERT_EQ(time2sec(step), secs);
    ASSERT_EQ(sec2time(static_cast<int>(secs)), step);
  }
}

TEST(Randomised, StepZeroNormalisesUnnormalisedFields) {
  // Days 0..400, hours up to 99, minutes and seconds up to 99: the normalised
  // result is the same instant on the time line.
  Sampler s;
  std::uniform_int_distribution<int> day(0, 400), hour(0, 99), minsec(0, 99), year(-1200, 3000);
  for (int i = 0; i < 20000; ++i) {
    const int date = year(s.rng) * 1000 + day(s.rng);
    const int time = hour(s.rng) * 10000 + minsec(s.rng) * 100 + minsec(s.rng);
    ASSERT_EQ(stepped(date, time, 0), oracle_instant(oracle_seconds(date, time))) << date << ":" << time;
  }
}

TEST(Randomised, TextsAgreeWithChrono) {
  Sampler s;
  for (int i = 0; i < 20000; ++i) {
    const Instant a = s.instant(-999, 9999);
    ASSERT_EQ(mmddyy(a.date), oracle_mmddyy(a.date)) << a.date;
    const int h = a.time / 10000, m = a.time / 100 % 100, sec = a.time % 100;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", h, m, sec);
    std::string expected_time = text;
    expected_time.resize(10, ' ');
    ASSERT_EQ(hhmmss(a.time), expected_time);
    ASSERT_EQ(dt2str(a.date, a.time), expected_time + oracle_mmddyy(a.date));
  }
}

TEST(Randomised, RecordNumbersAgreeWithChrono) {
  Sampler s;
  for (int i = 0; i < 20000; ++i) {
    const Instant start = s.instant(-1200, 3000);
    int step = s.step() / 10;  // steps of up to ~1 year
    if (step == 0) step = 10000;
    const long long p = oracle_step_seconds(step < 0 ? -step : step);
    // an instant from a little before the start to ~60 years after it
    const long long offset = std::uniform_int_distribution<long long>(-86400LL * 30, 86400LL * 365 * 60)(s.rng);
    const long long start_secs = oracle_seconds(start.date, start.time);
    const Instant at = oracle_instant(start_secs + offset);
    int cdate = 0, ctime = 0;
    const int rec = currec(at.date, at.time, start.date, start.time, step, cdate, ctime);
    if (offset < 0) {
      ASSERT_EQ(rec, -1);
      ASSERT_FALSE(currstep(at.date, at.time, start.date, start.time, step, cdate, ctime));
      continue;
    }
    const long long k = offset / p;
    ASSERT_EQ(rec, k + 1) << at << " start " << start << " step " << step;
    ASSERT_EQ(Instant(cdate, ctime), oracle_instant(start_secs + k * p));
    ASSERT_EQ(jstep3(at.date, at.time, start.date, start.time, step), offset % p == 0 ? k + 1 : -1);
    // the step's own instant is on a boundary
    ASSERT_EQ(jstep3(cdate, ctime, start.date, start.time, step), k + 1);
  }
}

// Spans of many decades: 32-bit seconds end at about 68 years.  The exact
// difference comes in 64 bits, the 32-bit one holds at its limits, and a
// record number is right or refused, never another step's.
TEST(Randomised, LongSpansAgreeWithChrono) {
  Sampler s;
  for (int i = 0; i < 20000; ++i) {
    const Instant a = s.instant(-1200, 3000);
    const Instant b = s.instant(-1200, 3000);
    const long long secs = oracle_seconds(b.date, b.time) - oracle_seconds(a.date, a.time);
    ASSERT_EQ(secsdiff64(a.date, a.time, b.date, b.time), secs) << a << " -> " << b;
    ASSERT_EQ(secsdiff(a.date, a.time, b.date, b.time), std::clamp<long long>(secs, INT_MIN, INT_MAX))
        << a << " -> " << b;
  }
  // 136 years after the start of an hourly file: record 1191745, not 25.
  int cdate = 0, ctime = 0;
  const long long hours = (oracle_seconds(2155185, 0) - oracle_seconds(2019185, 0)) / 3600;
  EXPECT_EQ(currec(2155185, 0, 2019185, 0, 10000, cdate, ctime), hours + 1);
  EXPECT_EQ(Instant(cdate, ctime), Instant(2155185, 0));
  EXPECT_EQ(jstep3(2155185, 0, 2019185, 0, 10000), hours + 1);
  // Seconds of 8000 years: more records than a 32-bit number holds.
  EXPECT_EQ(currec(9999365, 0, 2000001, 0, 1, cdate, ctime), -1);
}

}  // namespace
}  // namespace vanta
