// vanta date: the modelling calendar from the shell.
#include <climits>
#include <cstdlib>
#include <string>

#include "cli.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::cli {

namespace {

// Dates are limited to the range the date text can show; beyond it the
// calendar's year shifts would not fit in 32 bits.
constexpr int MIN_DATE = -999999;
constexpr int MAX_DATE = 9999999;
// Times of at most 9999 hours keep a difference's partial sums in 32 bits.
constexpr int MAX_TIME = 99999999;
// The record search counts seconds from the start in 32 bits, partial sums
// included: 60 years of seconds leave room for them.
constexpr long long MAX_RECORD_SPAN = 1900000000;

int parse_date(std::string_view text, std::string_view what) {
  const int date = parse_int(text, what);
  if (date < MIN_DATE || date > MAX_DATE)
    throw UsageError(std::string(what) + ": date out of range -999999..9999999: " + std::string(text));
  return date;
}

int parse_time(std::string_view text, std::string_view what) {
  const int time = parse_int(text, what);
  if (std::abs(time) > MAX_TIME)
    throw UsageError(std::string(what) + ": time out of range -99999999..99999999: " + std::string(text));
  return time;
}

// The year of a packed date (year * 1000 + day; negative dates pack
// negative years).
int year_of(int date) { return (date + 2800000) / 1000 - 2800; }

// Seconds from the first instant to the second, in 64 bits.  secsdiff works
// in 32 bits, which holds about 68 years; longer spans are summed from
// pieces of at most 50 years that start on day 1 of a year.
long long span_seconds(int adate, int atime, int zdate, int ztime) {
  const int ayear = year_of(adate), zyear = year_of(zdate);
  if (std::abs(zyear - ayear) <= 50) return secsdiff(adate, atime, zdate, ztime);
  const int mid = (ayear + (zyear > ayear ? 50 : -50)) * 1000 + 1;
  return static_cast<long long>(secsdiff(adate, atime, mid, 0)) + span_seconds(mid, 0, zdate, ztime);
}

std::string time_text(int time) { return strprintf("%06d", time); }

void expect_count(std::span<const std::string_view> args, std::size_t n, const char* usage) {
  if (args.size() != n) throw UsageError(std::string("date ") + usage);
}

int date_next(std::span<const std::string_view> a) {
  expect_count(a, 3, "next: expected DATE TIME STEP");
  int date = parse_date(a[0], "date next: DATE");
  int time = parse_time(a[1], "date next: TIME");
  const int step = parse_int(a[2], "date next: STEP");
  nextime(date, time, step);
  say(strprintf("%d ", date) + time_text(time));
  return 0;
}

int date_diff(std::span<const std::string_view> a) {
  expect_count(a, 4, "diff: expected DATE1 TIME1 DATE2 TIME2");
  const int d1 = parse_date(a[0], "date diff: DATE1");
  const int t1 = parse_time(a[1], "date diff: TIME1");
  const int d2 = parse_date(a[2], "date diff: DATE2");
  const int t2 = parse_time(a[3], "date diff: TIME2");
  say(std::to_string(span_seconds(d1, t1, d2, t2)));
  return 0;
}

int date_str(std::span<const std::string_view> a) {
  expect_count(a, 2, "str: expected DATE TIME");
  const int date = parse_date(a[0], "date str: DATE");
  const int time = parse_time(a[1], "date str: TIME");
  say(trim(dt2str(date, time)));
  return 0;
}

int date_rec(std::span<const std::string_view> a) {
  expect_count(a, 5, "rec: expected DATE TIME SDATE STIME TSTEP");
  const int date = parse_date(a[0], "date rec: DATE");
  const int time = parse_time(a[1], "date rec: TIME");
  const int sdate = parse_date(a[2], "date rec: SDATE");
  const int stime = parse_time(a[3], "date rec: STIME");
  const int tstep = parse_time(a[4], "date rec: TSTEP");
  const long long span = span_seconds(sdate, stime, date, time);
  // The record search counts seconds from the start in 32 bits.
  if (tstep != 0 && std::llabs(span) > MAX_RECORD_SPAN)
    throw UsageError("date rec: the instant is more than 60 years from the start");
  int cdate = 0, ctime = 0;
  const int record = currec(date, time, sdate, stime, tstep, cdate, ctime);
  if (record < 0) {
    say("-1");
  } else {
    say(strprintf("%d %d ", record, cdate) + time_text(ctime));
  }
  return 0;
}

// Days before each month, ordinary year.
constexpr int CUMDAYS[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

int days_before(int year, int month) { return CUMDAYS[month - 1] + (month > 2 && is_leap_year(year) ? 1 : 0); }

int month_length(int year, int month) { return days_before(year, month + 1) - days_before(year, month); }

int date_ymd(std::span<const std::string_view> a) {
  expect_count(a, 1, "ymd: expected YYYYMMDD");
  const int n = parse_int(a[0], "date ymd: YYYYMMDD");
  const int year = n / 10000, month = n / 100 % 100, day = n % 100;
  if (n < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > month_length(year, month))
    throw UsageError("date ymd: not a calendar date YYYYMMDD: " + std::string(a[0]));
  say(std::to_string(year * 1000 + days_before(year, month) + day));
  return 0;
}

int date_greg(std::span<const std::string_view> a) {
  expect_count(a, 1, "greg: expected YYYYDDD");
  const int n = parse_int(a[0], "date greg: YYYYDDD");
  const int year = n / 1000, day = n % 1000;
  if (n < 0 || year > 9999 || day < 1 || day > year_length(year))
    throw UsageError("date greg: not a date YYYYDDD: " + std::string(a[0]));
  int month = 1;
  while (days_before(year, month + 1) < day) ++month;
  say(strprintf("%04d%02d%02d", year, month, day - days_before(year, month)));
  return 0;
}

}  // namespace

int run_date(std::span<const std::string_view> args) {
  if (args.empty()) throw UsageError("date: missing operation (try vanta date --help)");
  if (wants_help(args)) {
    std::fputs(DATE_USAGE, out());
    return 0;
  }
  const std::string_view op = args.front();
  const auto rest = args.subspan(1);
  if (op == "next") return date_next(rest);
  if (op == "diff") return date_diff(rest);
  if (op == "str") return date_str(rest);
  if (op == "rec") return date_rec(rest);
  if (op == "ymd") return date_ymd(rest);
  if (op == "greg") return date_greg(rest);
  throw UsageError("date: unknown operation \"" + std::string(op) + "\" (try vanta date --help)");
}

}  // namespace vanta::cli
