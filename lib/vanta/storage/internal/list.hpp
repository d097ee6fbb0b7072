// The file-list kind and what the rest of the storage asks of sequences.
#pragma once

#include "vanta/storage/internal/kind.hpp"

namespace vanta {

// For a request on the sequence in slot `fid`: replaces `fid` by the slot
// of the member file that holds JDATE:JTIME; false when none does.
bool list_member(int& fid, int jdate, int jtime);

// The sequence's own record number of JDATE:JTIME (negative when it is
// off the sequence's time grid).
int list_record(int fid, int jdate, int jtime);

// Values of a sequence: START and COUNT give sequence records in their last
// (time) position; each record is read from the member that holds it, a
// run of records of one member as one window.
bool rdlist3(int fid, int vid, const int* start, const int* count, int ndims, int size, void* buffer);

// close3() of a sequence: closes its member files and empties its list.
void close_list_members(int fid);

// A file closed on its own is no longer a member of any sequence: the
// steps it held become unavailable instead of being read from whatever file
// takes its slot next.
void list_forget_member(int fid);

// File-list sequences (NCID3 == LSTFILE3).
const StorageKind& list_kind();

}  // namespace vanta
