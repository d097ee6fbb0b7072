// File-list sequences: several files of one grid read as one, in time order.
//
// A sequence's slot holds the first member's description (with the earliest
// member start as its start), the held-step state and the step blocks of its
// variables; its records are counted from its start with its time step, and
// each record is read from the first member, in list order, that holds it.
#pragma once

#include <string_view>

namespace vanta {

// Opens an existing file of any kind into a reserved slot, its header
// checked (opnfil3 of the store): how a sequence opens its members, so
// that each is opened exactly as a file opened on its own.
using FileOpener = bool (*)(std::string_view path, int fid, int mode, std::string_view pgname);

// Opens the sequence whose logical name slot `fid` holds: every member is
// opened read-only through `open_member` (which writes its own lines) and
// checked against the first; the sequence's lines are written.  open3
// opens a sequence's members through the store's open behind opnfil3.
bool opnlist3(int fid, std::string_view pgname, FileOpener open_member);

}  // namespace vanta
