// The foundation's process-wide state (the log, the run's start, the
// execution id, the scenario description) and the raw log writer used by
// the routines that lay out their own message blocks.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "vanta/foundation/log.hpp"
#include "vanta/foundation/values.hpp"

namespace vanta {

struct LibraryState {
  int LOGUNIT3 = NOVALUE3;  // unit of the log; 6 when it is standard output
  bool LOGSTDOUT3 = false;
  bool INITDONE3 = false;
  int NSLOTS3 = 0;  // highest open-file-table slot used; -9999 after shut3()
  int RUNDATE3 = 0;
  int RUNTIME3 = 0;
  std::string EXECID3 = std::string(DESCLEN3, '\0');
  std::array<std::string, MAXDESC3> SCENLINES3;  // each 80 characters
  std::string VERSION3 = std::string(DESCLEN3, '\0');
  // The log file m3exit() closed while a host's exit handler kept the
  // process: the next message goes on at its end ("" when there is none).
  std::string LOG_TO_CONTINUE;
  // Appended to the log file's name when it is opened: ".N" on process N
  // (not 0) of an MPI run, so that its processes write logs of their own.
  std::string LOG_SUFFIX;
  LibraryState() { SCENLINES3.fill(std::string(DESCLEN3, '\0')); }
};

LibraryState& library_state();

// The host's receiver of log lines (set_log_sink()) and the line it is
// being given in pieces.
struct LogSinkState {
  LogSink sink = nullptr;
  void* context = nullptr;
  std::string pending;
};
LogSinkState& log_sink_state();

// True when `text` (followed by a line end when `line_end`) went to the
// host's log sink instead of `unit`: a sink is set and `unit` is the log's.
bool to_log_sink(int unit, std::string_view text, bool line_end);

// Writes `line` to the log exactly as given (no indent), opening the log
// first if needed, and flushes.  For the blocks that lay out their own lines.
// Returns the I/O status of the write and flush (0 when the line is out).
int log_line(std::string_view line);

// The 17 notice lines of the start-up banner, 64 characters each.
std::span<const std::string_view> notice_lines();

}  // namespace vanta
