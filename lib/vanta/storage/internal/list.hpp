// File-list sequences: the sequence's object with its members, and what the
// rest of the storage asks of sequences.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "vanta/core/parms.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {

// Member entry of a file-list sequence.
struct ListMember {
  int MEMBER3 = NOVALUE3;    // the member's slot
  int MEMBERBEG3 = 0;        // list record at which the member starts
  int MEMBEREND3 = 0;        // MEMBERBEG3 + the member's MXREC
  std::uint64_t serial = 0;  // the member file's object: a member closed on its own holds nothing
};

// A sequence (NCID3 == LSTFILE3): its members in list order.
class ListFile final : public StorageFile {
 public:
  using StorageFile::StorageFile;

  Outcome opens(int fstatus, std::string_view name, const std::string& path) const override;
  bool names_a_file() const override { return false; }
  Outcome open(const OpenRequest& request) override;
  // A sequence is read-only: open3 never creates one.
  Outcome create(const std::string&, std::string_view) override { return Outcome::failure(); }
  // The table's fields are the whole description of a sequence.
  Outcome describe(std::string_view) override { return {}; }
  std::string access_line(const std::string& access) const override;
  // As finely as the coarsest of the members.
  WindowReach window_reach() const override;
  Outcome resolve(int vid, int jdate, int jtime, int& holder) override;
  int record_of(int checked, int jdate, int jtime) const override;
  // Flags are read from the member that holds the step (resolve()).
  Outcome read_flags(int, int, int*, const FlagRequest&) override { return Outcome::failure(); }
  Outcome read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) override;
  Outcome write_values(int, const int*, int, const int*, const int*, int, const void*) override {
    return Outcome::failure();
  }
  // The members' own reasons are not told: the sequence's line is.
  Outcome sync() override;
  CloseResult close() override;
  // At shutdown every member is closed as a file of its own.
  CloseResult shutdown() override { return {}; }

  // The entry of the first member, in list order, that holds sequence
  // record `record` and is still open; nullptr when none does.  Members off
  // the sequence's time grid (first record below 1) hold none.
  const ListMember* holder(int record) const;

  std::vector<ListMember> members;
};

// The sequence in slot `fid` (a slot that holds none is given one).
ListFile& list_file(int fid);

// How a sequence opens a member: as a MemberOpener does (kind.hpp).
using ListMemberOpener =
    std::function<bool(std::string_view path, int fid, int mode, std::string_view pgname, Outcome& outcome)>;

// opnlist3() behind its public name: the sequence whose logical name slot
// `fid` holds, every member opened read-only through `open_member` and
// checked against the first, the members' lines in the order they arose.
Outcome open_list(int fid, std::string_view pgname, const ListMemberOpener& open_member);

// Member entries taken by this run's sequences (at most MAXLIST3): the
// registry is shared by every sequence and never shrinks until the run ends.
int& list_entries_used();

// For a request on the sequence in slot `fid`: replaces `fid` by the slot
// of the member file that holds JDATE:JTIME; false when none does.
bool list_member(int& fid, int jdate, int jtime);

// The sequence's own record number of JDATE:JTIME (negative when it is
// off the sequence's time grid).
int list_record(int fid, int jdate, int jtime);

// Values of a sequence: START and COUNT give sequence records in their last
// (time) position; each record is read from the member that holds it, a
// run of records of one member as one window.  A failure with its lines.
Outcome rdlist3(int fid, int vid, const int* start, const int* count, int ndims, int size, void* buffer);

// close3() of a sequence: closes its member files and empties its list.
void close_list_members(int fid);

}  // namespace vanta
