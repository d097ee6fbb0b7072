// File-list sequences: several files of one grid read as one, in time order.
//
// A sequence's slot holds the first member's description (with the earliest
// member start as its start), the held-step state and the step blocks of its
// variables; its records are counted from its start with its time step, and
// each record is read from the first member, in list order, that holds it.
#pragma once

#include <string_view>

namespace vanta {

bool opnlist3(int fid, std::string_view pgname);

// For a request on the sequence in slot `fid`: replaces `fid` by the slot
// of the member file that holds JDATE:JTIME; false when none does.
bool list_member(int& fid, int jdate, int jtime);

// The sequence's own record number of JDATE:JTIME (negative when it is
// off the sequence's time grid).
int list_record(int fid, int jdate, int jtime);

// rdvars() for a sequence: START and COUNT give sequence records in their
// last (time) position; each record is read from the member that holds it,
// a run of records of one member as one hyperslab.
bool rdlist3(int fid, int vid, const int* start, const int* count, int ndims, int size, void* buffer);

// close3() of a sequence: closes its member files and empties its list.
void close_list_members(int fid);

// A file closed on its own is no longer a member of any sequence: the
// steps it held become unavailable instead of being read from whatever file
// takes its slot next.
void list_forget_member(int fid);

}  // namespace vanta
