// Checks of file descriptions: the caller's record before creation, a file's
// recorded header after opening, the two against each other, and names.
#pragma once

#include <string_view>

namespace vanta {

// The caller's FDESC3 before a file is created under `fname` (used only in
// messages).  Duplicate and negative variable counts are always logged; the
// full checks run only when VANTA_CHECK_HEADERS is set (read once per run).
bool ckdesc3(std::string_view fname);

// The header recorded in slot `fid` after it was read; stops at the first
// fault.  Runs only when VANTA_CHECK_HEADERS is set (read once per run).
bool ckfile3(int fid);

// FDESC3 against the header of the file open in slot `fid`; every mismatch
// is logged as its own block.
bool chkfil3(int fid);

// A legal variable name: a letter or one of $ _ # @ - first, then letters,
// digits and those five; trailing blanks ignored.
bool ckname(std::string_view name);

}  // namespace vanta
