// The vanta command-line tool: a shell's window on the library's calendar,
// projection engine, grid description and file descriptions.
//
// Results go to standard output, one line per answer; what the library
// writes to standard output (its log when LOGFILE is not set, its start-up
// banner) goes to standard error.  Exit status 0 on success; 2 with one line
// on standard error on bad use (bad arguments, unreadable input lines, a grid
// or file that cannot be found or used), results written up to that point
// staying on standard output.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vanta::cli {

// Bad use of the tool: the message (without the program name) ends the run
// with status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where results go: the process's original standard output (the library's
// own standard output is sent to standard error; see main.cpp).
std::FILE* out();
void set_out(std::FILE* stream);

// Writes one result line.
void say(std::string_view line);

// A whole-token number, or a UsageError naming `what`.  Doubles must be finite.  A leading '+' is
// accepted.  parse_int refuses the most negative int (its magnitude has no
// int), which keeps the calendar's sign handling safe.
int parse_int(std::string_view text, std::string_view what);
double parse_double(std::string_view text, std::string_view what);

// Reads standard input line by line; blank lines are skipped, every other
// line must hold exactly two numbers, which go to `point` with the line
// number.  A bad line is a UsageError naming its number.
void read_pairs(std::string_view command, const std::function<void(double, double, long)>& point);

// True when the arguments ask for help (-h or --help anywhere).
bool wants_help(std::span<const std::string_view> args);

// The subcommands: argument lists without the program and subcommand names.
int run_date(std::span<const std::string_view> args);
int run_proj(std::span<const std::string_view> args);
int run_grid(std::span<const std::string_view> args);
int run_desc(std::span<const std::string_view> args);
int run_pairs(std::span<const std::string_view> args);

// Usage texts, written to standard output by --help.
extern const char* const MAIN_USAGE;
extern const char* const DATE_USAGE;
extern const char* const PROJ_USAGE;
extern const char* const GRID_USAGE;
extern const char* const DESC_USAGE;

}  // namespace vanta::cli
