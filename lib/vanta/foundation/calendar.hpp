// The modelling calendar: dates YYYYDDD (year * 1000 + day of year), times
// and time steps HHMMSS (signed; 0 marks a file without time structure), on
// the proleptic Gregorian calendar in universal time.  Year 0 exists; a
// negative date packs a negative year (year -1, day 365 is -635).
#pragma once

#include <string>

namespace vanta {

// True for a leap year of the Gregorian rule (every 4th year, centuries
// only every 400th).
bool is_leap_year(int year);
// Days in the year: 365 or 366.
int year_length(int year);
// True when `jdate` is a date YYYYDDD of the range the date text shows
// (-999999 to 9999999): its day lies between 1 and its year's length.
bool is_date(int jdate);

// Adds `step` to the date and time in place and normalises them; a step of 0
// only normalises (day 0, time 240000, minutes 75 ...).
void nextime(int& jdate, int& jtime, int step);

// Seconds from the first instant to the second (negative when earlier).
// Spans beyond the 32-bit range (about 68 years) give INT_MAX or INT_MIN.
int secsdiff(int adate, int atime, int zdate, int ztime);
// The same in 64 bits, exact for every span.
long long secsdiff64(int adate, int atime, int zdate, int ztime);

// Seconds in a time or time step HHMMSS (signed).
int time2sec(int time);
// HHMMSS of a number of seconds (signed; hours may exceed 23).
int sec2time(int secs);

// The size of a time step (HHMMSS without its sign).  The most negative
// step has no size an int holds: it gives the largest.
int step_size(int tstep);

std::string hhmmss(int time);            // the time as text, 10 characters: "5:07:09   "
std::string mmddyy(int date);            // the date as text, 14 characters: "July 4, 2019  "
std::string dt2str(int date, int time);  // both, 24 characters: the two above

// Record number (1-based) of the step that contains the instant, with that
// step's date and time; -1 before the start or out of range (outputs unset).
int currec(int jdate, int jtime, int sdate, int stime, int tstep, int& cdate, int& ctime);

// Record number when the instant is exactly a step, otherwise -1.
int jstep3(int jdate, int jtime, int sdate, int stime, int tstep);

// True when currec() finds a record; the step date and time are then set.
bool currstep(int jdate, int jtime, int sdate, int stime, int tstep, int& cdate, int& ctime);

}  // namespace vanta
