// File-list sequences: several files of one grid read as one, in time order.
#pragma once

#include <string_view>

namespace vanta {

bool opnlist3(int fid, std::string_view pgname);

// For a request on the sequence in slot `fid`: replaces `fid` by the slot
// of the member file that holds JDATE:JTIME; false when none does.
bool list_member(int& fid, int jdate, int jtime);

}  // namespace vanta
