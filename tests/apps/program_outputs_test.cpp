// The programs' outputs, run as processes: an output that names an input
// is refused before anything is written; a run killed at any point leaves
// the earlier output as it was or the complete new one at the final name,
// never a part; a second writer of the same output is refused while the
// first goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "apps/trackprobe_fixture.hpp"
#include "support/dialogue.hpp"
#include "support/support.hpp"
#include "vanta/foundation/filelock.hpp"

namespace vanta::test::probe {
namespace {

namespace fs = std::filesystem;

// A program started without waiting for it: its standard output goes to a
// pipe that is drained only when asked (a full pipe holds the program at
// its next progress line), its standard error to a file.
struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of the standard output pipe

  Child(const std::string& exe, const ProcessOptions& o, const std::string& stdin_path, const std::string& err_path) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid = ::fork();
    if (pid == 0) {
      if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) ::_exit(127);
      for (const auto& [name, value] : o.set_env) ::setenv(name.c_str(), value.c_str(), 1);
      const int in = ::open(stdin_path.empty() ? "/dev/null" : stdin_path.c_str(), O_RDONLY);
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(fds[1], 1);
      ::dup2(err, 2);
      ::close(fds[0]);
      ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    out = fds[0];
  }
  ~Child() {
    if (out >= 0) ::close(out);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // Reads standard output to its end and waits: the exit status, or 128 +
  // the signal.
  int finish() {
    char buffer[65536];
    while (::read(out, buffer, sizeof buffer) > 0) {
    }
    return wait();
  }
  int wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Ends the program with `signal` after `delay`, reading its output
  // meanwhile so that it runs freely.
  int kill_after(std::chrono::microseconds delay, int signal) {
    ::fcntl(out, F_SETFL, O_NONBLOCK);
    const auto until = std::chrono::steady_clock::now() + delay;
    char buffer[65536];
    while (std::chrono::steady_clock::now() < until) {
      if (::read(out, buffer, sizeof buffer) <= 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ::kill(pid, signal);
    return wait();
  }
};

// Many observations inside the grid: a run long enough to be killed in the
// middle of its table.
std::string many_observations(int n) {
  std::string obs = "JDAY UTC LAT LONG HEIGHT OBS\n";
  for (int i = 0; i < n; ++i)
    obs += "2015200 " + std::to_string(3600 + 7 * i) + " 34.05 -118.25 150.0 " + std::to_string(i) + "\n";
  return obs;
}

// -------------------------------------------------------------- trackprobe

TEST_F(TrackprobeRun, AnOutputTableThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  Model m;
  write_model(m);
  write_file(dir.file("obs.txt"), std::string("h\n") + "2015200 3600 34.05 -118.25 150.0\n");
  fs::create_symlink(dir.file("conc.nc"), dir.file("conc-link.nc"));
  write_conc_part(m, dir.file("day1.nc"), 0, 13);
  write_conc_part(m, dir.file("day2.nc"), 12, 13);
  write_file(dir.file("scenario.txt"), "a scenario\n");
  const std::map<std::string, std::string> list = {
      {"vora_conc", "LIST:DAY1,DAY2"}, {"DAY1", dir.file("day1.nc")}, {"DAY2", dir.file("day2.nc")}};
  struct Case {
    std::string table;  // the table's path
    std::string what;
    std::map<std::string, std::string> env = {};
  };
  const std::vector<Case> cases = {
      {dir.file("obs.txt"), "the observation file"},
      {dir.file("GRIDDESC"), "the grid description file (GRIDDESC)"},
      {dir.file("conc.nc"), "the concentration file (vora_conc)"},
      {dir.file("conc-link.nc"), "the concentration file (vora_conc)"},
      {dir.file("met.nc"), "the layer-height file (metcro_3d)"},
      {dir.file("grid.nc"), "the terrain file (gridcro_2d)"},
      {dir.file("trackprobe.log"), "the log file (LOGFILE)"},
      {dir.file("scenario.txt"), "the scenario file (SCENFILE)", {{"SCENFILE", dir.file("scenario.txt")}}},
      {dir.file("day2.nc"), "the concentration file (vora_conc)", list},
  };
  for (const Case& c : cases) {
    ProcessOptions o = options(0);
    o.set_env["TABLE"] = c.table;
    for (const auto& [name, value] : c.env) o.set_env[name] = value;
    const bool log = c.what.find("LOGFILE") != std::string::npos;
    const std::string before = log ? "" : read_file(c.table);
    const ProcessResult r = launch(o);
    EXPECT_EQ(r.status, 2) << c.table << r.out << r.err;
    EXPECT_EQ(r.err, "trackprobe: the output table \"" + c.table + "\" is " + c.what + "\n");
    if (!log) {
      EXPECT_EQ(read_file(c.table), before) << c.table;
    }
    EXPECT_FALSE(fs::exists(c.table + ".part")) << c.table;
  }
  // The model files were not harmed: a run on them still works.
  EXPECT_EQ(launch(options(0)).status, 0);
}

// SIGKILL at random points: the table at its name is the earlier one or
// the complete new one.  SIGTERM also removes the partial table.
TEST_F(TrackprobeRun, AKilledRunLeavesTheEarlierTableOrTheCompleteOne) {
  Model m;
  m.species = {"O3", "NO2", "CO"};
  write_model(m);
  write_file(dir.file("obs.txt"), many_observations(600));
  ASSERT_EQ(launch(options(1)).status, 0);
  const std::string complete = read_file(dir.file("table.csv"));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(launch(options(1)).status, 0);
  const auto full_run = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

  std::mt19937 random(20251213);
  int killed = 0, earlier = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string old = "an earlier table " + std::to_string(i) + "\n";
    write_file(dir.file("table.csv"), old);
    std::remove(dir.file("trackprobe.log").c_str());
    std::remove(dir.file("table.csv.part").c_str());
    const int signal = i % 4 == 3 ? SIGTERM : SIGKILL;
    Child run(VANTA_TRACKPROBE_EXE, options(1), "", dir.file("err.txt"));
    const auto delay = std::chrono::microseconds(random() % static_cast<unsigned>(full_run.count() * 1.2 + 1));
    const int status = run.kill_after(delay, signal);
    const std::string table = read_file(dir.file("table.csv"));
    if (status == 128 + signal) ++killed;
    if (table == old) ++earlier;
    EXPECT_TRUE(table == old || table == complete) << "run " << i << " ended " << status << " with "
                                                    << table.size() << " bytes";
    if (signal == SIGTERM && status == 128 + SIGTERM) {
      EXPECT_FALSE(fs::exists(dir.file("table.csv.part"))) << i;
    }
  }
  EXPECT_GT(killed, 10);
  EXPECT_GT(earlier, 10);
  // A partial table left by a killed run is taken over by the next run.
  write_file(dir.file("table.csv.part"), "left by a killed run\n");
  ASSERT_EQ(launch(options(1)).status, 0);
  EXPECT_EQ(read_file(dir.file("table.csv")), complete);
  EXPECT_FALSE(fs::exists(dir.file("table.csv.part")));
}

TEST_F(TrackprobeRun, ASecondRunOnTheSameTableIsRefusedAndTheFirstGoesOn) {
  Model m;
  write_model(m);
  write_file(dir.file("obs.txt"), many_observations(3000));
  ProcessOptions first = options(1);
  first.set_env.erase("LOGFILE");  // its progress lines go to the pipe, which holds it
  ProcessOptions second = options(1);
  second.set_env["LOGFILE"] = dir.file("second.log");
  ASSERT_EQ(launch(first).status, 0);
  const std::string complete = read_file(dir.file("table.csv"));
  write_file(dir.file("table.csv"), "earlier\n");

  Child one(VANTA_TRACKPROBE_EXE, first, "", dir.file("one.err"));
  // The first run holds its partial table while it waits on its full pipe.
  for (int i = 0; i < 2000 && !fs::exists(dir.file("table.csv.part")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(dir.file("table.csv.part")));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const ProcessResult two = run_process({VANTA_TRACKPROBE_EXE}, second);
  EXPECT_EQ(two.status, 2) << two.out << two.err;
  EXPECT_EQ(two.err, "trackprobe: \"" + dir.file("table.csv") + "\" is being written by another run: \"" +
                         dir.file("table.csv.part") + "\" is locked by process " + std::to_string(one.pid) + "\n");
  EXPECT_EQ(read_file(dir.file("table.csv")), "earlier\n");
  EXPECT_EQ(one.finish(), 0);
  EXPECT_EQ(read_file(dir.file("table.csv")), complete);
  EXPECT_FALSE(fs::exists(dir.file("table.csv.part")));
}

// ---------------------------------------------------------------- firegrid

auto& line = dialogue_line;

class FiregridOutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string records = "col row value\n";
    for (int i = 0; i < 20000; ++i)
      records += std::to_string(1 + i % 40) + " " + std::to_string(1 + i % 30) + " " + std::to_string(1 + i % 7) + "\n";
    write_file(dir.file("hms.txt"), records);
    write_dialogue(dir.file("hms.txt"));
  }
  void write_dialogue(const std::string& input) {
    write_file(dir.file("dialogue.txt"), line("Key date", "2011 07 15") + line("Grid size", "40 30 1") +
                                             line("Grid spacing", "12 -240 -180") +
                                             line("Projection", "-97 40 33 45") + line("Output", "FIRE_OUT") +
                                             line("Input", input));
  }
  ProcessOptions options(const std::string& out) const {
    ProcessOptions o;
    o.set_env["FIRE_OUT"] = out;
    o.set_env["LOGFILE"] = dir.file("fire.log");
    o.cwd = dir.path().string();
    return o;
  }
  ProcessResult run(const ProcessOptions& o) {
    std::remove(dir.file("fire.log").c_str());
    ProcessOptions with_input = o;
    with_input.stdin_text = read_file(dir.file("dialogue.txt"));
    return run_process({VANTA_FIREGRID_EXE}, with_input);
  }
  // True when the file is a complete output of the run: both grids there
  // with the counts of the detection file.
  static bool complete(const std::string& path) {
    int ncid = -1;
    if (nc_open(path.c_str(), NC_NOWRITE, &ncid) != NC_NOERR) return false;
    int id = -1;
    std::vector<float> count(40 * 30, -1.0f);
    const bool ok = nc_inq_varid(ncid, "NUMBER", &id) == NC_NOERR && nc_get_var_float(ncid, id, count.data()) == NC_NOERR;
    nc_close(ncid);
    double total = 0;
    for (float c : count) total += c;
    return ok && total == 20000.0;
  }
  TempDir dir;
};

TEST_F(FiregridOutputFile, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  fs::create_symlink(dir.file("hms.txt"), dir.file("hms-link.txt"));
  const std::string hms = read_file(dir.file("hms.txt"));
  const std::string dialogue = read_file(dir.file("dialogue.txt"));
  struct Case {
    std::string out;
    std::string what;
  };
  const std::vector<Case> cases = {
      {dir.file("hms.txt"), "the input HMS data file"},
      {dir.file("hms-link.txt"), "the input HMS data file"},
      {dir.file("dialogue.txt"), "standard input (the dialogue)"},
  };
  for (const Case& c : cases) {
    std::remove(dir.file("fire.log").c_str());
    Child run(VANTA_FIREGRID_EXE, options(c.out), dir.file("dialogue.txt"), dir.file("err.txt"));
    EXPECT_EQ(run.finish(), 2) << c.out;
    EXPECT_EQ(read_file(dir.file("err.txt")), "firegrid: the output file \"" + c.out + "\" is " + c.what + "\n");
    EXPECT_EQ(read_file(dir.file("hms.txt")), hms);
    EXPECT_EQ(read_file(dir.file("dialogue.txt")), dialogue);
  }
}

TEST_F(FiregridOutputFile, AKilledRunLeavesTheEarlierFileOrTheCompleteOne) {
  const std::string out = dir.file("fire.nc");
  ASSERT_EQ(run(options(out)).status, 0);
  ASSERT_TRUE(complete(out));
  const std::string earlier = read_file(out);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run(options(out)).status, 0);
  const auto full_run = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

  std::mt19937 random(1213);
  int killed = 0, kept = 0, replaced = 0;
  for (int i = 0; i < 40; ++i) {
    write_file(out, earlier);
    std::remove(dir.file("fire.log").c_str());
    std::remove((out + ".part").c_str());
    const int signal = i % 4 == 3 ? SIGTERM : SIGKILL;
    Child run(VANTA_FIREGRID_EXE, options(out), dir.file("dialogue.txt"), dir.file("err.txt"));
    const auto delay = std::chrono::microseconds(random() % static_cast<unsigned>(full_run.count() * 1.2 + 1));
    const int status = run.kill_after(delay, signal);
    if (status == 128 + signal) ++killed;
    const std::string now = read_file(out);
    if (now == earlier) {
      ++kept;
    } else {
      ++replaced;
      EXPECT_TRUE(complete(out)) << "run " << i << " ended " << status;
    }
    if (signal == SIGTERM && status == 128 + SIGTERM) {
      EXPECT_FALSE(fs::exists(out + ".part")) << i;
    }
  }
  EXPECT_GT(killed, 10);
  EXPECT_GT(kept, 10);
  write_file(out + ".part", "left by a killed run");
  ASSERT_EQ(run(options(out)).status, 0);
  EXPECT_TRUE(complete(out));
  EXPECT_FALSE(fs::exists(out + ".part"));
}

// Another process writing the output (here this test, holding the partial
// file's lock) makes the run stop before it writes anything.
TEST_F(FiregridOutputFile, AnOutputAnotherProcessIsWritingIsRefused) {
  const std::string out = dir.file("fire.nc");
  write_file(out, "earlier");
  write_file(out + ".part", "");
  FileLock held;
  LockRefusal refusal;
  ASSERT_TRUE(FileLock::acquire(out + ".part", held, refusal));
  const ProcessResult r = run(options(out));
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "firegrid: \"" + out + "\" is being written by another run: \"" + out +
                       ".part\" is locked by process " + std::to_string(::getpid()) + "\n");
  EXPECT_EQ(read_file(out), "earlier");
  held.release();
  EXPECT_EQ(run(options(out)).status, 0);
  EXPECT_TRUE(complete(out));
}

// A second writer that comes in after the run's own check of the partial
// file and before its creation is refused by the library at open3: the
// creation would otherwise remove the other writer's file.  strace holds
// the run back just after that check (its third look at the partial file)
// while this test, the other writer, makes the file and locks it.
TEST_F(FiregridOutputFile, AWriterComingInAfterTheRunsOwnCheckIsRefusedAtOpen) {
  const std::string strace = find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace not installed";
  const std::string out = dir.file("fire.nc"), part = out + ".part", trace = dir.file("trace");
  write_file(out, "earlier");
  const auto looks = [&] {
    int n = 0;
    for (const std::string& l : split_lines(read_file(trace))) n += l.find("AT_SYMLINK_NOFOLLOW") != std::string::npos;
    return n;
  };
  // The holder may come too early on a busy machine, and the run's own
  // check refuses it instead: tried again.
  ProcessResult r;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(part);
    std::filesystem::remove(trace);
    std::remove(dir.file("fire.log").c_str());
    ProcessOptions o = options(out);
    o.stdin_text = read_file(dir.file("dialogue.txt"));
    // LeakSanitizer cannot run under ptrace: a sanitized run under strace
    // checks everything else.
    const char* asan = std::getenv("ASAN_OPTIONS");
    o.set_env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    std::thread second([&] {
      r = run_process({strace, "-f", "-qq", "-o", trace, "-P", part, "-e",
                       "inject=newfstatat:delay_exit=4000000:when=3", VANTA_FIREGRID_EXE},
                      o);
    });
    for (int i = 0; i < 1000 && looks() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    write_file(part, "the other writer's");
    FileLock held;
    LockRefusal refusal;
    EXPECT_TRUE(FileLock::acquire(part, held, refusal));
    second.join();
    if (r.err.find("is being written by another run") != std::string::npos) continue;
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    const std::string log = read_file(dir.file("fire.log"));
    EXPECT_NE(log.find("File FIRE_OUT is being written by another process (locked by process " +
                       std::to_string(::getpid()) + "): " + part),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Could not open file \"FIRE_OUT\" for output"), std::string::npos) << log;
    EXPECT_EQ(read_file(part), "the other writer's");
    EXPECT_EQ(read_file(out), "earlier");
    return;
  }
  FAIL() << "the run's own check came after the lock in every attempt: " << r.err;
}

}  // namespace
}  // namespace vanta::test::probe
