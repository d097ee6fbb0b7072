// Numbered I/O units in the style of the modelling programs that share this
// library's files: unit 5 is standard input, unit 6 standard output, and units
// 10 to 99 are a pool for files the library opens itself (the log, the
// scenario file, files opened by logical name).
//
// Every operation returns an I/O status: 0 for success, negative at end of
// file, positive for any other failure (the system's error number where there
// is one).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vanta {

inline constexpr int STDIN_UNIT = 5;        // standard input
inline constexpr int STDOUT_UNIT = 6;       // standard output
inline constexpr int FIRST_POOL_UNIT = 10;  // first unit of the pool
inline constexpr int LAST_POOL_UNIT = 99;   // last unit of the pool
inline constexpr int IOSTAT_END = -1;       // the status at end of file

// What the file must be like when it is opened.
enum class UnitStatus {
  Old,      // must exist
  New,      // must not exist; created
  Unknown,  // created when missing, kept when present
};

// What the file is opened for.
enum class UnitAction { Read, Write, ReadWrite };

// How unit_open() opens a file.
struct UnitOptions {
  UnitStatus status = UnitStatus::Unknown;    // what the file must be like
  UnitAction action = UnitAction::ReadWrite;  // what it is opened for
  bool formatted = true;                      // text lines (false: bytes)
  bool append = false;                        // writes go to the end of the file
};

// Opens `path` on `unit` (10..99).  Fails when the unit is already open.
int unit_open(int unit, std::string_view path, const UnitOptions& options);

// True for 5 and 6 always, and for pool units with an open file.
bool unit_is_open(int unit);

// Closes the unit's file; the unit is free again.
int unit_close(int unit);

// Reads one line (without its line end) into `line`.
int unit_read_line(int unit, std::string& line);

// Writes `line` and a line end.
int unit_write_line(int unit, std::string_view line);

// Writes `text` without a line end (prompts).
int unit_write_text(int unit, std::string_view text);

// Writes out what the unit holds back.
int unit_flush(int unit);

// Number of lines read from the unit since it was opened.
long unit_lines_read(int unit);

// The stream behind the unit (nullptr when it is not open), for unformatted
// access by the caller.
std::FILE* unit_stream(int unit);

// Path the unit was opened on (empty for 5, 6 and closed units).
std::string unit_path(int unit);

// Closes every pool unit; used when the process ends.
void close_all_pool_units();

}  // namespace vanta
