// vanta date: the modelling calendar from the shell.
#include <climits>
#include <cstdlib>
#include <string>

#include "cli.hpp"
#include "textio.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::cli {

namespace {

// Dates are limited to the range the date text can show; beyond it the
// calendar's year shifts would not fit in 32 bits.
constexpr int MIN_DATE = -999999;
constexpr int MAX_DATE = 9999999;
// Times of at most 9999 hours, the range the tool takes.
constexpr int MAX_TIME = 99999999;
// Record searches are answered within about 60 years of the start, the
// range the tool has always given (the library's search itself counts in
// 64 bits); farther instants are refused.
constexpr long long MAX_RECORD_SPAN = 1900000000;

int parse_date(std::string_view text, std::string_view what) {
  const int date = parse_int(text, what);
  if (date < MIN_DATE || date > MAX_DATE)
    throw UsageError(std::string(what) + ": date out of range -999999..9999999: " + std::string(text));
  return date;
}

int parse_time(std::string_view text, std::string_view what) {
  const int time = parse_int(text, what);
  if (time < -MAX_TIME || time > MAX_TIME)
    throw UsageError(std::string(what) + ": time out of range -99999999..99999999: " + std::string(text));
  return time;
}

void expect_count(std::span<const std::string_view> args, std::size_t n, const char* usage) {
  if (args.size() != n) throw UsageError(std::string("date ") + usage);
}

// Each operation appends its answer to `line`.
void date_next(std::span<const std::string_view> a, std::string& line) {
  expect_count(a, 3, "next: expected DATE TIME STEP");
  int date = parse_date(a[0], "date next: DATE");
  int time = parse_time(a[1], "date next: TIME");
  const int step = parse_int(a[2], "date next: STEP");
  nextime(date, time, step);
  append_integer(line, date);
  line.push_back(' ');
  append_zero_padded(line, time, 6);
}

void date_diff(std::span<const std::string_view> a, std::string& line) {
  expect_count(a, 4, "diff: expected DATE1 TIME1 DATE2 TIME2");
  const int d1 = parse_date(a[0], "date diff: DATE1");
  const int t1 = parse_time(a[1], "date diff: TIME1");
  const int d2 = parse_date(a[2], "date diff: DATE2");
  const int t2 = parse_time(a[3], "date diff: TIME2");
  append_integer(line, secsdiff64(d1, t1, d2, t2));
}

void date_str(std::span<const std::string_view> a, std::string& line) {
  expect_count(a, 2, "str: expected DATE TIME");
  const int date = parse_date(a[0], "date str: DATE");
  if (!is_date(date)) throw UsageError("date str: DATE: not a date YYYYDDD: " + std::string(a[0]));
  const int time = parse_time(a[1], "date str: TIME");
  line += trim(dt2str(date, time));
}

void date_rec(std::span<const std::string_view> a, std::string& line) {
  expect_count(a, 5, "rec: expected DATE TIME SDATE STIME TSTEP");
  const int date = parse_date(a[0], "date rec: DATE");
  const int time = parse_time(a[1], "date rec: TIME");
  const int sdate = parse_date(a[2], "date rec: SDATE");
  const int stime = parse_time(a[3], "date rec: STIME");
  const int tstep = parse_time(a[4], "date rec: TSTEP");
  const long long span = secsdiff64(sdate, stime, date, time);
  if (tstep != 0 && std::llabs(span) > MAX_RECORD_SPAN)
    throw UsageError("date rec: the instant is more than 60 years from the start");
  int cdate = 0, ctime = 0;
  const int record = currec(date, time, sdate, stime, tstep, cdate, ctime);
  if (record < 0) {
    line += "-1";
  } else {
    append_integer(line, record);
    line.push_back(' ');
    append_integer(line, cdate);
    line.push_back(' ');
    append_zero_padded(line, ctime, 6);
  }
}

// Days before each month, ordinary year.
constexpr int CUMDAYS[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

int days_before(int year, int month) { return CUMDAYS[month - 1] + (month > 2 && is_leap_year(year) ? 1 : 0); }

int month_length(int year, int month) { return days_before(year, month + 1) - days_before(year, month); }

void date_ymd(std::span<const std::string_view> a, std::string& line) {
  expect_count(a, 1, "ymd: expected YYYYMMDD");
  const int n = parse_int(a[0], "date ymd: YYYYMMDD");
  const int year = n / 10000, month = n / 100 % 100, day = n % 100;
  if (n < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > month_length(year, month))
    throw UsageError("date ymd: not a calendar date YYYYMMDD: " + std::string(a[0]));
  append_integer(line, year * 1000 + days_before(year, month) + day);
}

void date_greg(std::span<const std::string_view> a, std::string& line) {
  expect_count(a, 1, "greg: expected YYYYDDD");
  const int n = parse_int(a[0], "date greg: YYYYDDD");
  const int year = n / 1000, day = n % 1000;
  if (n < 0 || year > 9999 || day < 1 || day > year_length(year))
    throw UsageError("date greg: not a date YYYYDDD: " + std::string(a[0]));
  int month = 1;
  while (days_before(year, month + 1) < day) ++month;
  append_zero_padded(line, year, 4);
  append_zero_padded(line, month, 2);
  append_zero_padded(line, day - days_before(year, month), 2);
}

struct Operation {
  std::string_view name;
  void (*run)(std::span<const std::string_view>, std::string&);
};

constexpr Operation OPERATIONS[] = {{"next", date_next}, {"diff", date_diff}, {"str", date_str},
                                    {"rec", date_rec},   {"ymd", date_ymd},   {"greg", date_greg}};

// More fields than any operation takes.
constexpr std::size_t MAX_FIELDS = 5;

// The operation once for every non-blank line of standard input, whose
// fields are its arguments; the answers are those of the operation given
// its arguments directly, one line each.
int run_lines(const Operation& op) {
  const std::string command = "date " + std::string(op.name);
  InputLines input(command);
  std::string_view text;
  std::string_view fields[MAX_FIELDS + 1];
  std::string line;
  while (input.next(text)) {
    const std::size_t n = split_fields(text, fields, MAX_FIELDS);
    if (n == 0) continue;
    line.clear();
    try {
      op.run({fields, n}, line);
    } catch (const UsageError& e) {
      // "date OP: what" becomes "date OP: line N: what".
      std::string_view what = e.what();
      if (what.starts_with(command + ": ")) what.remove_prefix(command.size() + 2);
      throw UsageError(command + ": line " + std::to_string(input.number()) + ": " + std::string(what));
    }
    say(line);
  }
  return 0;
}

}  // namespace

int run_date(std::span<const std::string_view> args) {
  if (args.empty()) throw UsageError("date: missing operation (try vanta date --help)");
  if (wants_help(args)) {
    std::fputs(DATE_USAGE, out());
    return 0;
  }
  const std::string_view name = args.front();
  const auto rest = args.subspan(1);
  for (const Operation& op : OPERATIONS) {
    if (op.name != name) continue;
    if (rest.empty()) return run_lines(op);
    std::string line;
    op.run(rest, line);
    say(line);
    return 0;
  }
  throw UsageError("date: unknown operation \"" + std::string(name) + "\" (try vanta date --help)");
}

}  // namespace vanta::cli
