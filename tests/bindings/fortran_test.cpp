// The library from Fortran (tests/fortran/roundtrip.f90, run as a
// process): the file it writes read back through netCDF's own C API and by
// the C++ routines, and the values it reads equal to the C++ routines'
// reads, bit for bit.
#include <gtest/gtest.h>

#include <netcdf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/support.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/core/parms.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"
#include "vanta/store/report.hpp"
#include "vanta/store/write.hpp"

#ifdef VANTA_FORTRAN_ROUNDTRIP_EXE

namespace vanta::test {
namespace {

// The program's file: 5 x 4 cells, 3 layers, 5 hourly steps from
// 2020366:220000; reads at every step and half step, and a window of
// columns 2..4, rows 1..3, layers 2..3.
constexpr int NC = 5, NR = 4, NL = 3, NSTEPS = 5, NREADS = 2 * NSTEPS - 1, NWINDOW = 3 * 3 * 2;
constexpr int SDATE = 2020366, STIME = 220000;
constexpr std::size_t N = NC * NR * NL;

struct Step {
  std::vector<float> conc = std::vector<float>(N);
  std::vector<double> dens = std::vector<double>(N);
  std::vector<float> window = std::vector<float>(NWINDOW);
};

// What the program wrote and read, in the order it dumped them.
struct Dump {
  std::vector<Step> written = std::vector<Step>(NSTEPS), read = std::vector<Step>(NREADS);
};

template <class T>
void take(std::ifstream& in, std::vector<T>& values) {
  in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
}

// The date and time of read i: every 30 minutes from the start.
void read_time(int i, int& date, int& time) {
  date = SDATE;
  time = STIME;
  nextime(date, time, sec2time(1800 * i));
}

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

class FortranRoundTrip : public ::testing::Test {
 protected:
  TempDir dir;
  std::string file = dir.file("f.nc");
  Dump dump;

  void SetUp() override {
    ProcessOptions options;
    options.set_env = {{"F_FILE", file},
                       {"DUMP", dir.file("dump.bin")},
                       {"GRIDDESC", dir.file("GRIDDESC")},
                       {"LOGFILE", dir.file("fortran.log")}};
    options.cwd = dir.path().string();
    // Under AddressSanitizer: libgfortran copies the names of files and
    // variables with strndup from Fortran texts that end without a NUL, as
    // strndup allows; strict string checks would report every OPEN.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.set_env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":strict_string_checks=0";
    const ProcessResult run = run_process({VANTA_FORTRAN_ROUNDTRIP_EXE}, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_NE(run.out.find(" passed, 0 failed\n"), std::string::npos) << run.out;
    std::ifstream in(dir.file("dump.bin"), std::ios::binary);
    for (Step& s : dump.written) {
      take(in, s.conc);
      take(in, s.dens);
    }
    for (Step& s : dump.read) {
      take(in, s.conc);
      take(in, s.dens);
      take(in, s.window);
    }
    ASSERT_TRUE(in) << "the dump is shorter than the program's writes and reads";
    ASSERT_EQ(in.peek(), std::ifstream::traits_type::eof()) << "the dump is longer";
  }
};

TEST_F(FortranRoundTrip, NetcdfReadsTheFortranArraysInTheLayoutsOrder) {
  int ncid = -1;
  ASSERT_EQ(nc_open(file.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
  for (const char* name : {"CONC", "DENS"}) {
    int varid = -1, ndims = 0, dims[NC_MAX_VAR_DIMS];
    nc_type type;
    ASSERT_EQ(nc_inq_varid(ncid, name, &varid), NC_NOERR) << name;
    nc_inq_var(ncid, varid, nullptr, &type, &ndims, dims, nullptr);
    EXPECT_EQ(type, std::string(name) == "CONC" ? NC_FLOAT : NC_DOUBLE);
    ASSERT_EQ(ndims, 4);
    std::vector<std::string> dim_names;
    for (int i = 0; i < ndims; ++i) {
      char dim[NC_MAX_NAME + 1];
      nc_inq_dimname(ncid, dims[i], dim);
      dim_names.emplace_back(dim);
    }
    EXPECT_EQ(dim_names, (std::vector<std::string>{"TSTEP", "LAY", "ROW", "COL"})) << name;
    for (int k = 0; k < NSTEPS; ++k) {
      const std::size_t start[] = {static_cast<std::size_t>(k), 0, 0, 0}, count[] = {1, NL, NR, NC};
      Step step;
      if (std::string(name) == "CONC") {
        ASSERT_EQ(nc_get_vara_float(ncid, varid, start, count, step.conc.data()), NC_NOERR);
        EXPECT_TRUE(same_bits(step.conc, dump.written[k].conc)) << name << " step " << k;
      } else {
        ASSERT_EQ(nc_get_vara_double(ncid, varid, start, count, step.dens.data()), NC_NOERR);
        EXPECT_TRUE(same_bits(step.dens, dump.written[k].dens)) << name << " step " << k;
      }
    }
  }
  int tflag_id = -1;
  ASSERT_EQ(nc_inq_varid(ncid, "TFLAG", &tflag_id), NC_NOERR);
  std::vector<int> flags(NSTEPS * 2 * 2);
  nc_get_var_int(ncid, tflag_id, flags.data());
  for (int k = 0; k < NSTEPS; ++k) {
    int date = SDATE, time = STIME;
    nextime(date, time, 10000 * k);
    for (int v = 0; v < 2; ++v) EXPECT_EQ((std::vector<int>{flags[4 * k + 2 * v], flags[4 * k + 2 * v + 1]}),
                                          (std::vector<int>{date, time})) << "step " << k;
  }
  nc_close(ncid);
}

TEST_F(FortranRoundTrip, TheLibraryReadsWhatFortranReadBitForBit) {
  FreshLibrary lib{dir, "cpp.log"};
  ScopedEnv name{"F_FILE", file};
  for (int i = 0; i < NREADS; ++i) {
    int date, time;
    read_time(i, date, time);
    Step step;
    ASSERT_TRUE(interp3("F_FILE", "CONC", "CPPTEST", date, time, static_cast<int>(N), step.conc.data()));
    ASSERT_TRUE(interp3("F_FILE", "DENS", "CPPTEST", date, time, static_cast<int>(N), step.dens.data()));
    ASSERT_TRUE(interpx("F_FILE", "CONC", "CPPTEST", 2, 4, 1, 3, 2, 3, date, time, step.window.data()));
    EXPECT_TRUE(same_bits(step.conc, dump.read[i].conc)) << "CONC at " << date << ":" << time;
    EXPECT_TRUE(same_bits(step.dens, dump.read[i].dens)) << "DENS at " << date << ":" << time;
    EXPECT_TRUE(same_bits(step.window, dump.read[i].window)) << "the window at " << date << ":" << time;
  }
  // At the steps the reads are the written values; between them, neither.
  EXPECT_TRUE(same_bits(dump.read[2].conc, dump.written[1].conc));
  EXPECT_FALSE(same_bits(dump.read[3].conc, dump.written[1].conc));
  EXPECT_FALSE(same_bits(dump.read[3].conc, dump.written[2].conc));
}

// The file the Fortran program made is the file the C++ routines make from
// the same description and values: ncdump shows the same header and data
// but for the creation stamps.
TEST_F(FortranRoundTrip, TheFileIsTheOneTheLibraryWritesFromCpp) {
  const std::string twin = dir.file("twin.nc");
  {
    FreshLibrary lib{dir, "cpp.log"};
    ScopedEnv name{"F_FILE", file}, twin_name{"TWIN", twin};
    ASSERT_TRUE(open3("F_FILE", FSREAD3, "CPPTEST"));
    ASSERT_TRUE(desc3("F_FILE"));
    ASSERT_TRUE(open3("TWIN", FSNEW3, "FORTRANTEST"));
    for (int k = 0; k < NSTEPS; ++k) {
      int date = SDATE, time = STIME;
      nextime(date, time, 10000 * k);
      ASSERT_TRUE(write3("TWIN", "CONC", date, time, dump.written[k].conc.data()));
      ASSERT_TRUE(write3("TWIN", "DENS", date, time, dump.written[k].dens.data()));
    }
    ASSERT_TRUE(shut3());
  }
  const std::string ncdump = find_program("ncdump");
  ASSERT_FALSE(ncdump.empty()) << "ncdump (netcdf-bin) is not installed";
  auto shown = [&](const std::string& path) {
    const ProcessResult r = run_process({ncdump, path});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string kept;
    for (const std::string& line : split_lines(r.out)) {
      const bool stamp = line.find(":CDATE = ") != std::string::npos || line.find(":CTIME = ") != std::string::npos ||
                         line.find(":WDATE = ") != std::string::npos || line.find(":WTIME = ") != std::string::npos;
      if (!stamp && line.rfind("netcdf ", 0) != 0) kept += line + "\n";
    }
    return kept;
  };
  const std::string fortran = shown(file), cpp = shown(twin);
  EXPECT_NE(fortran.find("float CONC(TSTEP, LAY, ROW, COL)"), std::string::npos) << fortran;
  EXPECT_EQ(fortran, cpp);
}

}  // namespace
}  // namespace vanta::test

#endif
