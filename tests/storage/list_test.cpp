// File-list sequences: daily files read as one, the member registry, the
// agreement checks, reading across the boundary between members (against
// the same steps in one file), closing, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store_files.hpp"
#include "support/support.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/storage/internal/list.hpp"
#include "vanta/vanta.hpp"

namespace {

using vanta::test::FreshLibrary;
using vanta::test::has_line;
using vanta::test::log_of;
using vanta::test::ScopedEnv;
using vanta::test::TempDir;

constexpr int NC = 3, NR = 2;
constexpr int DAY1 = 2019185, DAY2 = 2019186;

// Value of cell (c, r), layer l at hour h counted from DAY1 00:00.
float value_at(int c, int r, int l, int h) { return static_cast<float>(1000 * l + 10 * c + r) + 0.25f * h; }

class ListTest : public ::testing::Test {
 protected:
  // An hourly file of `nrec` records from `sdate` 00:00 with variables
  // V1 and V2 (V2 = 2 x V1), written through the library.
  void make_file(const std::string& lname, int sdate, int nrec, int nlays = 2) {
    ScopedEnv path(lname, dir.file(lname + ".nc"));
    vanta::test::describe(vanta::GRDDED3, 2, nlays, NR, NC);
    vanta::FDESC3.SDATE = sdate;
    ASSERT_TRUE(vanta::open3(lname, vanta::FSCREA3, "TEST"));
    const int first_hour = vanta::secsdiff(DAY1, 0, sdate, 0) / 3600;
    int date = sdate, time = 0;
    for (int h = first_hour; h < first_hour + nrec; ++h) {
      std::vector<float> v1, v2;
      for (int l = 1; l <= nlays; ++l)
        for (int r = 1; r <= NR; ++r)
          for (int c = 1; c <= NC; ++c) {
            v1.push_back(value_at(c, r, l, h));
            v2.push_back(2 * value_at(c, r, l, h));
          }
      ASSERT_TRUE(vanta::write3(lname, "V1", date, time, v1.data()));
      ASSERT_TRUE(vanta::write3(lname, "V2", date, time, v2.data()));
      vanta::nextime(date, time, 10000);
    }
    ASSERT_TRUE(vanta::close3(lname));
  }

  void daily_files() {
    make_file("DAY1", DAY1, 25);
    make_file("DAY2", DAY2, 25);
  }

  std::vector<vanta::ListMember> members(int fid) const { return vanta::list_file(fid).members; }

  TempDir dir;
  FreshLibrary lib{dir};
  ScopedEnv day1{"DAY1", dir.file("DAY1.nc")}, day2{"DAY2", dir.file("DAY2.nc")};
};

TEST_F(ListTest, TwoDailyFilesFormOneSequence) {
  daily_files();
  ScopedEnv seq("SEQ", "LIST:DAY1,DAY2");
  std::vector<std::string> lines;
  lines = log_of(lib, [] { ASSERT_TRUE(vanta::open3("SEQ", vanta::FSREAD3, "TEST")); });
  EXPECT_TRUE(has_line(lines, "     LIST-FILE SEQUENCE opened as READONLY")) << lib.log_text();

  const int fid = vanta::name2fid("SEQ");
  const auto& s = vanta::open_file_table().slot(fid);
  EXPECT_EQ(s.NCID3, vanta::LSTFILE3);
  EXPECT_EQ(s.SDATE, DAY1);
  EXPECT_EQ(s.STIME, 0);
  EXPECT_EQ(s.TSTEP, 10000);
  EXPECT_EQ(s.NLAYS, 2);
  EXPECT_EQ(s.HSIZE3, NC * NR);
  ASSERT_EQ(s.NVARS, 2);
  EXPECT_EQ(s.var(2).VNAME, vanta::pad("V2", 16));

  const auto m = members(fid);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].MEMBER3, vanta::name2fid("DAY1"));
  EXPECT_EQ(m[1].MEMBER3, vanta::name2fid("DAY2"));
  EXPECT_EQ(m[0].MEMBERBEG3, 1);
  EXPECT_EQ(m[0].MEMBEREND3, 26);
  EXPECT_EQ(m[1].MEMBERBEG3, 25);
  EXPECT_EQ(m[1].MEMBEREND3, 50);
  EXPECT_TRUE(vanta::open_file_table().slot(m[0].MEMBER3).RDONLY3);

  // Midnight of day 2 is in both members: the first in list order serves it.
  int member = fid;
  ASSERT_TRUE(vanta::list_member(member, DAY2, 0));
  EXPECT_EQ(member, m[0].MEMBER3);
  member = fid;
  ASSERT_TRUE(vanta::list_member(member, DAY2, 10000));
  EXPECT_EQ(member, m[1].MEMBER3);
  int step = 0;
  member = fid;
  ASSERT_TRUE(vanta::rdtflag(member, 1, DAY2, 230000, step, true));
  EXPECT_EQ(member, m[1].MEMBER3);
  EXPECT_EQ(step, 24);
}

TEST_F(ListTest, ReversedListKeepsTheEarliestStartAndTheListOrder) {
  daily_files();
  ScopedEnv seq("SEQ", "LIST:DAY2,DAY1");
  ASSERT_TRUE(vanta::open3("SEQ", vanta::FSREAD3, "TEST"));
  const int fid = vanta::name2fid("SEQ");
  EXPECT_EQ(vanta::open_file_table().slot(fid).SDATE, DAY1);
  const auto m = members(fid);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].MEMBER3, vanta::name2fid("DAY2"));
  EXPECT_EQ(m[0].MEMBERBEG3, 25);
  EXPECT_EQ(m[0].MEMBEREND3, 50);
  EXPECT_EQ(m[1].MEMBERBEG3, 1);
  EXPECT_EQ(m[1].MEMBEREND3, 26);
  int member = fid;
  ASSERT_TRUE(vanta::list_member(member, DAY2, 0));
  EXPECT_EQ(member, m[0].MEMBER3);

  std::vector<float> out(2 * NC * NR);
  ASSERT_TRUE(vanta::interp3("SEQ", "V1", "TEST", DAY1, 13000, static_cast<int>(out.size()), out.data()));
  EXPECT_FLOAT_EQ(out[0], 0.5f * (value_at(1, 1, 1, 1) + value_at(1, 1, 1, 2)));
}

// The same walk over the midnight between the members and over the same
// hours of one two-day file gives the same values, and a walk forward reads
// each step from disk once, also when the pair spans two members.
TEST_F(ListTest, ReadingAcrossMembersEqualsOneTwoDayFile) {
  daily_files();
  make_file("TWODAY", DAY1, 49);
  ScopedEnv twoday("TWODAY", dir.file("TWODAY.nc"));
  ScopedEnv seq("SEQ", "LIST:DAY1,DAY2");
  const int size = 2 * NC * NR;
  struct Request {
    int date, time;
    long records;  // read from disk for the sequence
  };
  const std::vector<Request> walk = {
      {DAY1, 223000, 2}, {DAY1, 230000, 0}, {DAY1, 234500, 1},  // pair 23:00 + 00:00 of the first member
      {DAY2, 3000, 1},                                         // 01:00 from the second member
      {DAY2, 10000, 0},  {DAY2, 20000, 1},
      {DAY2, 230000, 1},  // a fresh pair at its earlier step: the later one is not needed yet
  };
  for (const char* var : {"V1", "V2"}) {
    for (const Request& q : walk) {
      std::vector<float> one(size), seqv(size);
      ASSERT_TRUE(vanta::interp3("TWODAY", var, "TEST", q.date, q.time, size, one.data()));
      const long before = vanta::nc::counters().records_read;
      ASSERT_TRUE(vanta::interp3("SEQ", var, "TEST", q.date, q.time, size, seqv.data())) << q.date << ":" << q.time;
      EXPECT_EQ(vanta::nc::counters().records_read - before, q.records) << var << " " << q.date << ":" << q.time;
      EXPECT_EQ(seqv, one) << var << " " << q.date << ":" << q.time;
    }
  }
  // A fresh pair whose steps lie in different members: day 1 23:00 is held
  // by the first member only, 00:30 of day 2 needs 00:00 (first member) and
  // 01:00 (second member).
  ASSERT_TRUE(vanta::close3("SEQ"));
  float window[2], expect[2];
  ASSERT_TRUE(vanta::interpx("SEQ", "V1", "TEST", 3, 3, 2, 2, 1, 2, DAY2, 3000, window));
  ASSERT_TRUE(vanta::interpx("TWODAY", "V1", "TEST", 3, 3, 2, 2, 1, 2, DAY2, 3000, expect));
  EXPECT_EQ(window[0], expect[0]);
  EXPECT_EQ(window[1], expect[1]);
  EXPECT_FLOAT_EQ(window[1], 0.5f * (value_at(3, 2, 2, 24) + value_at(3, 2, 2, 25)));

  // Beyond the last member nothing holds the step.
  std::vector<float> out(size);
  const auto lines =
      log_of(lib, [&] { EXPECT_FALSE(vanta::interp3("SEQ", "V1", "TEST", 2019187, 10000, size, out.data())); });
  EXPECT_TRUE(has_line(lines, "     Variable V1               not available in file-set SEQ"))
      << lib.log_text();
}

TEST_F(ListTest, DisagreeingOrMissingMemberFailsAndLeavesNothingOpen) {
  make_file("DAY1", DAY1, 25);
  make_file("DAY2", DAY2, 25, 3);
  ScopedEnv seq("SEQ", "LIST:DAY1,DAY2");
  auto lines = log_of(lib, [] { EXPECT_FALSE(vanta::open3("SEQ", vanta::FSREAD3, "TEST")); });
  EXPECT_TRUE(has_line(lines, "     Bad NLAYS for DAY2             in file list SEQ")) << lib.log_text();
  EXPECT_FALSE(has_line(lines, "     Bad NCOLS for DAY2             in file list SEQ"));
  for (const char* name : {"SEQ", "DAY1", "DAY2"}) EXPECT_EQ(vanta::name2fid(name), 0) << name;
  EXPECT_EQ(vanta::list_entries_used(), 0);

  ScopedEnv seq2("SEQ2", "LIST:DAY1,NOSUCH");
  ScopedEnv nosuch("NOSUCH", dir.file("nosuch.nc"));
  lines = log_of(lib, [] { EXPECT_FALSE(vanta::open3("SEQ2", vanta::FSREAD3, "TEST")); });
  EXPECT_TRUE(has_line(lines, "     NOSUCH          :" + dir.file("nosuch.nc"))) << lib.log_text();
  EXPECT_TRUE(has_line(lines, "     File not available.")) << lib.log_text();
  EXPECT_EQ(vanta::name2fid("DAY1"), 0);

  ScopedEnv seq3("SEQ3", "LIST:DAY1,NAME_OF_SEVENTEEN");
  lines = log_of(lib, [] { EXPECT_FALSE(vanta::open3("SEQ3", vanta::FSREAD3, "TEST")); });
  EXPECT_TRUE(has_line(lines, "     SEQ3            :LIST:DAY1,NAME_OF_SEVENTEEN")) << lib.log_text();
  EXPECT_TRUE(has_line(lines, "     Bad FILE_LIST.")) << lib.log_text();
  EXPECT_EQ(vanta::name2fid("SEQ3"), 0);
}

TEST_F(ListTest, GridDoublesAgreeWithinARelativeErrorOfAboutOneInAHundredThousand) {
  struct Case {
    double relative;
    bool accepted;
  };
  for (const Case& c : {Case{1.0e-7, true}, Case{1.0e-4, false}}) {
    make_file("DAY1", DAY1, 25);
    make_file("DAY2", DAY2, 25);
    int ncid = 0;
    ASSERT_EQ(nc_open(dir.file("DAY2.nc").c_str(), NC_WRITE, &ncid), NC_NOERR);
    ASSERT_EQ(nc_redef(ncid), NC_NOERR);
    const double cell = 12000.0 * (1 + c.relative);
    ASSERT_EQ(nc_put_att_double(ncid, NC_GLOBAL, "XCELL", NC_DOUBLE, 1, &cell), NC_NOERR);
    ASSERT_EQ(nc_close(ncid), NC_NOERR);
    ScopedEnv seq("SEQ", "LIST:DAY1,DAY2");
    const auto lines = log_of(lib, [&] { EXPECT_EQ(vanta::open3("SEQ", vanta::FSREAD3, "TEST"), c.accepted); });
    EXPECT_EQ(has_line(lines, "     Bad XCELL for DAY2             in file list SEQ"), !c.accepted)
        << c.relative << lib.log_text();
    if (c.accepted) {
      ASSERT_TRUE(vanta::close3("SEQ"));
    }
  }
}

TEST_F(ListTest, ListIsReadOnly) {
  daily_files();
  ScopedEnv seq("SEQ", "LIST:DAY1,DAY2");
  auto lines = log_of(lib, [] { EXPECT_FALSE(vanta::open3("SEQ", vanta::FSRDWR3, "TEST")); });
  EXPECT_TRUE(has_line(lines, "     LIST-File not readonly.")) << lib.log_text();
  EXPECT_EQ(vanta::name2fid("SEQ"), 0);

  ASSERT_TRUE(vanta::open3("SEQ", vanta::FSREAD3, "TEST"));
  const std::vector<float> values(2 * NC * NR, 1.0f);
  lines = log_of(lib, [&] { EXPECT_FALSE(vanta::write3("SEQ", "V1", DAY1, 0, values.data())); });
  EXPECT_TRUE(has_line(lines, "     File:  SEQ IS READ-ONLY.")) << lib.log_text();
}

TEST_F(ListTest, VolatileMemberIsFlaggedAndSynchronisedOnRead) {
  daily_files();
  ScopedEnv volatile_day("DAY1", dir.file("DAY1.nc") + " -v");
  ScopedEnv seq("SEQ", "LIST:DAY1,DAY2");
  ASSERT_TRUE(vanta::open3("SEQ", vanta::FSREAD3, "TEST")) << lib.log_text();
  EXPECT_TRUE(vanta::open_file_table().slot(vanta::name2fid("DAY1")).VOLATILE3);
  EXPECT_FALSE(vanta::open_file_table().slot(vanta::name2fid("DAY2")).VOLATILE3);
  vanta::nc::fail_next("nc_sync", NC_EIO);
  std::vector<float> out(2 * NC * NR);
  EXPECT_FALSE(vanta::interp3("SEQ", "V1", "TEST", DAY1, 10000, static_cast<int>(out.size()), out.data()));
  vanta::nc::clear_failures();
  EXPECT_TRUE(vanta::interp3("SEQ", "V1", "TEST", DAY1, 10000, static_cast<int>(out.size()), out.data()));
  EXPECT_FLOAT_EQ(out[0], value_at(1, 1, 1, 1));
}

// close3 of a sequence closes its members; the registry is never reused
// until shutdown, so its 200 entries run out and the next sequence is
// refused without opening anything.
TEST_F(ListTest, ClosingClosesMembersAndAFullRegistryIsRefused) {
  daily_files();
  ScopedEnv seq("SEQ", "LIST:DAY1,DAY2");
  for (int i = 0; i < vanta::MAXLIST3 / 2; ++i) {
    ASSERT_TRUE(vanta::open3("SEQ", vanta::FSREAD3, "TEST")) << i;
    ASSERT_TRUE(vanta::close3("SEQ"));
    ASSERT_EQ(vanta::name2fid("DAY1"), 0);
    ASSERT_EQ(vanta::name2fid("DAY2"), 0);
  }
  EXPECT_EQ(vanta::list_entries_used(), vanta::MAXLIST3);
  const auto lines = log_of(lib, [] { EXPECT_FALSE(vanta::open3("SEQ", vanta::FSREAD3, "TEST")); });
  EXPECT_TRUE(has_line(lines, "     File-list member registry full.")) << lib.log_text();
  for (const char* name : {"SEQ", "DAY1", "DAY2"}) EXPECT_EQ(vanta::name2fid(name), 0) << name;

  // Shutdown empties the registry.
  EXPECT_TRUE(vanta::shut3());
  ASSERT_TRUE(vanta::open3("SEQ", vanta::FSREAD3, "TEST")) << lib.log_text();
  EXPECT_TRUE(vanta::syncfid(vanta::name2fid("SEQ")));

  // A member closed on its own no longer serves the sequence, even when
  // another file takes its slot.
  ASSERT_TRUE(vanta::close3("DAY2"));
  ScopedEnv other("OTHER", dir.file("DAY2.nc"));
  ASSERT_TRUE(vanta::open3("OTHER", vanta::FSREAD3, "TEST"));
  std::vector<float> out(2 * NC * NR);
  const int size = static_cast<int>(out.size());
  EXPECT_FALSE(vanta::interp3("SEQ", "V1", "TEST", DAY2, 10000, size, out.data()));
  EXPECT_TRUE(vanta::interp3("SEQ", "V1", "TEST", DAY1, 10000, size, out.data()));
  EXPECT_FLOAT_EQ(out[0], value_at(1, 1, 1, 1));
  ASSERT_TRUE(vanta::close3("SEQ"));
  EXPECT_NE(vanta::name2fid("OTHER"), 0);
}

}  // namespace
