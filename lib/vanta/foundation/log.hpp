// The process-wide log, the message routines and the exit routine.
//
// Every log line is indented by five blanks.  The log is standard output
// unless LOGFILE names a file (which must not exist yet) or /dev/null.  The
// first routine that writes a message opens the log; the first file-store
// call runs init3(), which writes the start-up banner and starts the run
// (the open-file table is emptied).  m3exit() shuts the file store down
// before it ends the process.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vanta/foundation/values.hpp"

namespace vanta {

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

}  // namespace vanta
