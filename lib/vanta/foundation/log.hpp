// The process-wide log, the message routines and the exit routine.
//
// Every log line is indented by five blanks.  The log is standard output
// unless LOGFILE names a file (which must not exist yet) or /dev/null.  The
// first routine that writes a message opens the log; the first file-store
// call runs init3(), which writes the start-up banner and resets the
// open-file table.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace vanta {

inline constexpr int NOVALUE3 = -9999;
inline constexpr float BADVALUE3 = -9.999E36f;
inline constexpr std::string_view QMARK3 = "????????????????";
inline constexpr int DESCLEN3 = 80;
inline constexpr int MAXDESC3 = 60;

// Process-wide state of the library's foundation: the log, the run's start,
// the execution id and the scenario description.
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
  LibraryState() { SCENLINES3.fill(std::string(DESCLEN3, '\0')); }
};

LibraryState& library_state();

// Start-up and the log.
int init3();
int initlog3(std::string_view caller);
int junit();
void getdttime(int& date, int& time);

// The text of the current log unit's lines: "     " + text.
void m3msg2(std::string_view message);
void m3mesg(std::string_view message);
void m3parag(int nlines, std::span<const std::string> lines);
void m3prompt(std::string_view prompt, std::string& answer, int& iostat);
void m3flush(int unit);
void m3warn(std::string_view caller, int jdate, int jtime, std::string_view message);
void m3err(std::string_view caller, int jdate, int jtime, std::string_view message, bool fatal);
[[noreturn]] void m3exit(std::string_view caller, int jdate, int jtime, std::string_view message,
                         int status);
void m3abort(std::string_view fname, int fnum, int ierr, std::string_view message);
void perror(std::string_view message);
void flush();

// String-level forms used by the low-level storage layers.
void m3errc(const char* caller, int jdate, int jtime, const char* message, bool fatal);
void m3warnc(const char* caller, int jdate, int jtime, const char* message);
void m3mesgc(const char* message);

// Writes `line` to the log exactly as given (no indent), opening the log
// first if needed, and flushes.  For the blocks that lay out their own lines.
// Returns the I/O status of the write and flush (0 when the line is out).
int log_line(std::string_view line);

// The 17 notice lines of the start-up banner, 64 characters each.
std::span<const std::string_view> notice_lines();

namespace detail {
// Returns the foundation's process-wide state to its process-start values
// (closing every pool unit).  For test programs that run many cases in one
// process.
void reset_library_state();
}  // namespace detail

}  // namespace vanta
