// Starting a run's chunks as processes of this program and waiting for them.
#include "jobs.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/output.hpp"
#include "vanta/vanta.hpp"

// The environment that is copied into each chunk's process, with LOGFILE replaced.
extern char** environ;

namespace trackprobe {
namespace {

// The folder of the chunks' files, removed when the run ends however it ends.
std::string& parts_folder() {
  // Empty means there is no folder to remove.
  static std::string folder;
  return folder;
}

}  // namespace

// Clearing the name makes a second call, such as the atexit one after an explicit call, do
// nothing; removal errors are ignored.
void remove_parts() {
  if (parts_folder().empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(parts_folder(), ignored);
  parts_folder().clear();
}

std::string make_parts_folder(const Settings& s) {
  // A 512-space buffer for nameval to fill with the value of the output's logical name, trimmed
  // before use.
  std::string value(512, ' ');
  vanta::nameval(vanta::trim(s.output_name), value);
  const std::filesystem::path table = vanta::program::final_target(std::string(vanta::trim(value)));
  std::string folder = (table.has_parent_path() ? table.parent_path() : std::filesystem::path(".")).string();
  std::string pattern = folder + "/.trackprobe-chunks.XXXXXX";
  // mkdtemp replaces the XXXXXX in place. The hidden folder sits beside the table, with the system
  // temporary folder as the fallback, and the run ends with status 2 when neither can be made.
  if (!::mkdtemp(pattern.data())) {
    pattern = (std::filesystem::temp_directory_path() / "trackprobe-chunks.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "trackprobe: cannot make a folder for the chunks' files: %s\n", std::strerror(errno));
      quit(2);
    }
  }
  parts_folder() = pattern;
  // The static initializer runs once per process, so remove_parts is registered only once, however
  // many folders are made.
  static const bool registered = (std::atexit(remove_parts), true);
  (void)registered;
  return pattern;
}

std::string place_chunks(const Settings& s, std::vector<Chunk>& chunks) {
  // Every line of a record has the same length: each chunk's lines have
  // their place in the table before they are written.
  const std::string table_file = table().partial_path();
  // Flushing first makes bytes() count every line already written, so the first chunk's lines
  // follow them.
  table().flush();
  long long offset = table().bytes();
  const long long per_record = record_table_bytes(s);
  // Offsets accumulate. For example, with 100 bytes written, 50 bytes per record and chunks using
  // 3 and 2 records, the offsets are 100 and 250, and the table ends at 350. With no partial file
  // every chunk gets -1 and writes a part file.
  for (Chunk& c : chunks) {
    c.offset = table_file.empty() ? -1 : offset;
    offset += c.used * per_record;
  }
  return table_file;
}

namespace {

// Starts chunk `index`: its standard output, standard error and log go to
// its files.
pid_t start_chunk(int index, const Chunk& chunk, const std::string& dir, const std::string& table,
                  long long bytes) {
  const ChunkFiles f(dir, index);
  std::vector<std::string> args = {"trackprobe",           "--chunk", std::to_string(index),
                                   std::to_string(chunk.first_line), std::to_string(chunk.records), dir};
  // The three table arguments are given only with an offset, which makes the argument counts 6 and
  // 9 that parse_chunk_arguments accepts.
  if (chunk.offset >= 0) {
    args.push_back(table);
    args.push_back(std::to_string(chunk.offset));
    args.push_back(std::to_string(bytes));
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child's LOGFILE is its own log file, and every other variable is passed on unchanged.
  std::vector<std::string> env = {"LOGFILE=" + f.log};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LOGFILE=", 8) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output and error go to its out and err files, truncated, which are what
  // mark() measures and join_chunks copies.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, f.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, f.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // /proc/self/exe starts this same program. posix_spawn returns an error number rather than
  // setting errno, so strerror(status) is used.
  const int status = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) {
    std::fprintf(stderr, "trackprobe: cannot start a process for chunk %d: %s\n", index, std::strerror(status));
    quit(2);
  }
  return pid;
}

// True only when the whole text is a base-10 number with no trailing characters and no overflow.
bool whole_number(const char* text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

}  // namespace

// The affinity mask gives the processors this process may use; the online count is the fallback,
// and 1 when neither is known.
int processors_available() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

// argv[1] is "--chunk", checked by main. `records` is not range-checked, because a negative value
// means "to the end of the file".
bool parse_chunk_arguments(int argc, char** argv, ChunkArguments& a) {
  long index = 0, first = 0, records = 0, offset = -1, bytes = -1;
  if ((argc != 6 && argc != 9) || !whole_number(argv[2], index) || !whole_number(argv[3], first) ||
      !whole_number(argv[4], records) || index < 0 || first < 1)
    return false;
  if (argc == 9 && (!whole_number(argv[7], offset) || !whole_number(argv[8], bytes) || offset < 0 || bytes < 0))
    return false;
  a.index = static_cast<int>(index);
  a.chunk.first_line = first;
  a.chunk.records = records;
  a.chunk.offset = offset;
  a.dir = argv[5];
  if (argc == 9) a.table = argv[6];
  a.bytes = bytes;
  return true;
}

int run_chunks(const Settings& s, std::vector<Chunk> chunks, int log_unit, Tally& tally) {
  const std::string dir = make_parts_folder(s);
  const int n = static_cast<int>(chunks.size());
  std::vector<pid_t> pids(static_cast<std::size_t>(n), -1);
  std::vector<int> statuses(static_cast<std::size_t>(n), 0);
  const std::string table_file = place_chunks(s, chunks);
  const long long per_record = record_table_bytes(s);
  // Flushing before the chunks start keeps what this process wrote ahead of the output the join
  // copies in later.
  std::fflush(stdout);
  std::fflush(stderr);
  for (int k = 0; k < n; ++k) {
    const Chunk& c = chunks[static_cast<std::size_t>(k)];
    pids[static_cast<std::size_t>(k)] = start_chunk(k, c, dir, table_file, c.used * per_record);
  }

  // The first chunk in input order that fails ends the run: the chunks
  // after it are stopped, the ones before it finish.
  int failed = n, running = n;
  while (running > 0) {
    int status = 0;
    // Waits for any child; an interrupted wait is retried, and any other error (such as no
    // children left) ends the loop.
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    int k = 0;
    while (k < n && pids[static_cast<std::size_t>(k)] != pid) ++k;
    // A pid that is not one of the chunks is ignored.
    if (k == n) continue;
    pids[static_cast<std::size_t>(k)] = -1;
    --running;
    // A chunk killed by a signal gets 128 plus the signal number, which distinguishes it from an
    // exit status.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    statuses[static_cast<std::size_t>(k)] = code;
    // Only a failure earlier in input order than the current one moves `failed`; the later chunks
    // still running are stopped, and the earlier ones finish. For example, if chunk 2 fails first,
    // chunk 3 is stopped; if chunk 1 then fails, `failed` becomes 1.
    if (code != 0 && k < failed) {
      failed = k;
      for (int j = k + 1; j < n; ++j)
        if (pids[static_cast<std::size_t>(j)] > 0) ::kill(pids[static_cast<std::size_t>(j)], SIGTERM);
    }
  }

  // Joins the chunks up to and including the failed one, so its messages appear; table lines are
  // joined only when every chunk ended normally.
  const Joined joined = join_chunks(dir, failed < n ? failed + 1 : n, log_unit, failed == n);
  tally = joined.tally;
  if (failed == n) {
    remove_parts();
    return 0;
  }
  const int status = statuses[static_cast<std::size_t>(failed)];
  // A signal is reported here, because a killed chunk wrote no message of its own, and it becomes
  // status 2.
  if (status > 128) std::fprintf(stderr, "trackprobe: chunk %d ended by signal %d\n", failed, status - 128);
  remove_parts();
  return status > 128 ? 2 : status;
}

}  // namespace trackprobe
