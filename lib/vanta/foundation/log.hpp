// The process-wide log, the message routines and the exit routine.
//
// Every log line is indented by five blanks.  The log is standard output
// unless LOGFILE names a file (which must not exist yet) or /dev/null.  The
// first routine that writes a message opens the log; the first file-store
// call runs init3(), which writes the start-up banner and starts the run
// (the open-file table is emptied).  m3exit() shuts the file store down
// before it ends the process (through the exit handler: exit.hpp).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vanta/foundation/values.hpp"

namespace vanta {

// Start-up and the log.

// Starts the library once: opens the log, writes the start-up banner,
// scenario description and execution id, and empties the open-file table.
// Returns the log unit.
int init3();
// Opens the log if it is not open yet (LOGFILE); returns the log unit.
// `caller` names the routine in the message of a failed open.
int initlog3(std::string_view caller);
// The highest unit of 99 down to 10 that is not open (not reserved); ends
// the run with status 2 when none is left.
int junit();
// The current UTC date (YYYYDDD) and time (HHMMSS).
void getdttime(int& date, int& time);

// The text of the current log unit's lines: "     " + text.

// Writes the trimmed message as one log line.
void m3msg2(std::string_view message);
// Writes the trimmed message as one log line, as m3msg2().
void m3mesg(std::string_view message);
// Writes the first `nlines` lines, trimmed, as log lines.
void m3parag(int nlines, std::span<const std::string> lines);
// Writes the prompt to the log and reads one line of standard input into
// `answer` (cut or padded to its width; blanks when it holds a "!").  End of
// input ends the run through m3exit() with status 1.
void m3prompt(std::string_view prompt, std::string& answer, int& iostat);
// Flushes the unit.
void m3flush(int unit);
// Writes a warning paragraph: the caller, the message and, when the date or
// time is not 0, the date and time.
void m3warn(std::string_view caller, int jdate, int jtime, std::string_view message);
// A warning, or, when `fatal`, the end of the run through m3exit() with
// status 2.
void m3err(std::string_view caller, int jdate, int jtime, std::string_view message, bool fatal);
// Ends the run: shuts the file store down, writes the completion (status 0)
// or abort paragraph, closes every unit and ends the process with `status`
// through the exit handler (set_exit_handler()); it never returns.
[[noreturn]] void m3exit(std::string_view caller, int jdate, int jtime, std::string_view message,
                         int status);
// Reports a failed netCDF call of file `fname` in three log lines: the
// message, the error number and the netCDF library's text for it.
void m3abort(std::string_view fname, int fnum, int ierr, std::string_view message);
// Starts the library and writes an empty line and the message to the log.
void perror(std::string_view message);
// Does nothing.
void flush();

// Where the log goes, for a host that keeps its own log.

// Receives one log line without its line end, with the context given to
// set_log_sink().
using LogSink = void (*)(std::string_view line, void* context);
// Sends every line written to the log's unit (the file LOGFILE names, or
// standard output) to `sink` instead, byte for byte as the unit would get
// it; nullptr sends them to the unit again.  The log is still chosen and
// opened as without a sink; the start-up banner's copy on standard output
// (when the log is a file) is left out while a sink is set.
void set_log_sink(LogSink sink, void* context = nullptr);

// The messages (m3msg2() and m3mesg() lines, the warning blocks, the exit
// paragraph, netCDF failures and the routines' own warning blocks) written
// since forget_messages() or the start-up, each line trimmed, empty lines
// left out, one per line: what a host shows as the reason of a failure.
// At most the last 64 KiB are kept.
std::string recent_messages();
// Starts recent_messages() afresh.
void forget_messages();

// String-level forms used by the low-level storage layers.

// m3err() with NUL-terminated texts.
void m3errc(const char* caller, int jdate, int jtime, const char* message, bool fatal);
// m3warn() with NUL-terminated texts.
void m3warnc(const char* caller, int jdate, int jtime, const char* message);
// m3mesg() with a NUL-terminated text.
void m3mesgc(const char* message);

}  // namespace vanta
