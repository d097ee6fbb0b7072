// Splitting a run into chunks of records and joining their outputs.
#include "chunks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "vanta/vanta.hpp"

namespace trackprobe {
namespace {

// The size of the file at `path`, or 0 when stat fails, so a log not written yet counts as empty.
long file_size(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Passing `&offset` makes copy_file_range read from `offset` and advance it, without moving `in`'s
// own position, while `nullptr` writes at `fd`'s current position, so the part is appended after
// whatever `fd` already holds.
bool copy_part(const std::string& path, long from, int fd) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return true;  // a part that was never written holds nothing
  off_t offset = from;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, &offset, fd, nullptr, std::size_t{1} << 30, 0);
    // Each call copies at most 1 GiB, so a large part takes several turns; 0 means the end of the
    // file.
    if (n > 0) continue;
    if (n == 0) break;
    // Where the kernel cannot copy between the two, by hand.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EBADF) {
      char buffer[1 << 16];
      ssize_t got;
      while ((got = ::pread(in, buffer, sizeof buffer, offset)) > 0) {
        for (ssize_t done = 0; done < got;) {
          const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(got - done));
          // A write interrupted by a signal is retried; a write of 0 bytes or any other error
          // fails the copy.
          if (w < 0 && errno == EINTR) continue;
          if (w <= 0) {
            ok = false;
            break;
          }
          done += w;
        }
        if (!ok) break;
        offset += got;
      }
    } else {
      // Any other copy_file_range error fails without a copy by hand.
      ok = false;
    }
    break;
  }
  ::close(in);
  return ok;
}

namespace {

// Adds a chunk's counts to `sum`; callers must add chunks in input order for `incomplete` to come
// out right.
void add(Tally& sum, const Tally& t) {
  sum.read += t.read;
  sum.used += t.used;
  sum.outside += t.outside;
  sum.position += t.position;
  sum.time += t.time;
  sum.run_on += t.run_on;
  sum.missing += t.missing;
  sum.incomplete = t.incomplete;  // the last chunk's: it alone reads to the end
}

// The tally's count for one once-per-run warning kind; join_chunks reads a count above 0 as "this
// warning was given".
long count_of(const Tally& t, Once kind) {
  switch (kind) {
    case Once::run_on: return t.run_on;
    case Once::position: return t.position;
    case Once::time: return t.time;
  }
  return 0;
}

}  // namespace

// Opens the file the way the run does; when it cannot be opened the result is empty, and the
// caller then samples in one process.
std::vector<Chunk> split_observations(const std::string& path, const Settings& s, int parts) {
  // Where every record begins, read as the run reads them, and whether it
  // lies inside the grid.
  std::vector<long> starts;
  std::vector<char> inside;
  const int unit = vanta::junit();
  if (vanta::unit_open(unit, path, {vanta::UnitStatus::Old, vanta::UnitAction::Read, true, false}) != 0) return {};
  std::string header;
  // Without a header line there are no records, and a single chunk results.
  if (vanta::unit_read_line(unit, header) == 0) {
    Observation o;
    while (read_record(unit, s, o).ok()) {
      starts.push_back(o.first_line);
      inside.push_back(locate(s, o, false).skip == Skip::none);
    }
  }
  vanta::unit_close(unit);
  const long records = static_cast<long>(starts.size());
  // At least one chunk even with no records, and never more chunks than records. With 10 records
  // and 4 parts, the bounds `records * k / n` are 0, 2, 5, 7, 10, which gives chunks of 2, 3, 2
  // and 3 records.
  const long n = std::max<long>(1, std::min<long>(parts, records));
  std::vector<Chunk> chunks;
  for (long k = 0; k < n; ++k) {
    const long first = records * k / n, end = records * (k + 1) / n;
    Chunk c;
    c.first_line = records > 0 ? starts[static_cast<std::size_t>(first)] : 2;
    // Only the last chunk has -1, so it reads on to the end of the file and meets the record that
    // stopped the count.
    c.records = k + 1 < n ? end - first : -1;
    // The inside-grid count fixes how many table bytes the chunk will write (place_chunks).
    c.used = std::count(inside.begin() + first, inside.begin() + end, 1);
    chunks.push_back(c);
  }
  return chunks;
}

// Every file of chunk `index` is named `dir/index` plus its own suffix, so a child process and the
// join find the same files from the folder and index alone.
ChunkFiles::ChunkFiles(const std::string& dir, int index) {
  const std::string base = dir + "/" + std::to_string(index);
  table = base + ".table";
  out = base + ".out";
  err = base + ".err";
  log = base + ".log";
  marks = base + ".marks";
  result = base + ".result";
}

void ChunkRun::skip_to(int unit, const Chunk& chunk) const {
  std::string line;
  // Stops once `first_line - 1` lines are read, so the next read starts the chunk's first record;
  // a failed read ends the skip early.
  while (vanta::unit_lines_read(unit) < chunk.first_line - 1)
    if (vanta::unit_read_line(unit, line) != 0) break;
}

long ChunkRun::log_size() const { return file_size(files_.log); }

// Flushing first makes the stdout position include buffered output. Standard output is the chunk's
// out file, and an unseekable one gives offset 0.
void ChunkRun::mark() {
  std::fflush(stdout);
  const off_t out = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
  // Truncating starts a fresh marks file, so mark must come before any note, which appends.
  std::ofstream marks(files_.marks, std::ios::trunc);
  marks << log_size() << ' ' << (out < 0 ? 0 : static_cast<long>(out)) << '\n';
}

// One line per warning: its kind number and the log byte span it took, which join_chunks leaves
// out when an earlier chunk gave that warning.
void ChunkRun::note(Once kind, long begin, long end) const {
  std::ofstream marks(files_.marks, std::ios::app);
  marks << static_cast<int>(kind) << ' ' << begin << ' ' << end << '\n';
}

// The eight fields are written in the order join_chunks reads them back; a chunk without this file
// is taken as not having ended normally.
void ChunkRun::finish(const Tally& t) const {
  std::fflush(stdout);
  std::ofstream result(files_.result, std::ios::trunc);
  result << t.read << ' ' << t.used << ' ' << t.outside << ' ' << t.position << ' ' << t.time << ' ' << t.run_on
         << ' ' << t.missing << ' ' << (t.incomplete ? 1 : 0) << '\n';
}

Joined join_chunks(const std::string& dir, int count, int log_unit, bool tables, int first, const Tally& before) {
  Joined joined;
  joined.tally = before;
  // A warning counts as given once any chunk joined so far, or this process's own `before` tally,
  // counted it.
  bool warned[3] = {false, false, false};
  for (Once kind : {Once::run_on, Once::position, Once::time})
    if (count_of(before, kind) > 0) warned[static_cast<int>(kind)] = true;
  for (int k = first; k < count; ++k) {
    const ChunkFiles f(dir, k);
    long log_from = 0, out_from = 0;
    std::vector<std::pair<long, long>> left_out;  // log spans of warnings given by an earlier chunk
    bool gave[3] = {false, false, false};
    {
      std::ifstream marks(f.marks);
      // The first line holds the log and out offsets written by mark; they stay 0 when the marks
      // cannot be read, so everything is copied.
      marks >> log_from >> out_from;
      int kind;
      long begin, end;
      while (marks >> kind >> begin >> end) {
        // Kinds outside 0..2 are ignored.
        if (kind < 0 || kind > 2) continue;
        if (warned[kind]) left_out.emplace_back(begin, end);
        // `gave` records what this chunk noted, whether or not its span is left out.
        gave[kind] = true;
      }
    }
    // Flushing before writing to the descriptor directly keeps output this process already
    // buffered ahead of the chunk's output.
    std::fflush(stdout);
    // Starting at `out_from` drops what the chunk's set-up wrote before mark().
    copy_part(f.out, out_from, STDOUT_FILENO);

    // The log part, line by line, without the left-out spans.
    const std::string log = read_file(f.log);
    std::size_t at = static_cast<std::size_t>(std::min<long>(log_from, static_cast<long>(log.size())));
    // At each line start, a left-out span that covers the position is skipped whole to its end.
    while (at < log.size()) {
      const auto in_span = std::find_if(left_out.begin(), left_out.end(), [&](const auto& s) {
        return static_cast<long>(at) >= s.first && static_cast<long>(at) < s.second;
      });
      if (in_span != left_out.end()) {
        at = static_cast<std::size_t>(in_span->second);
        continue;
      }
      std::size_t end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      vanta::unit_write_line(log_unit, std::string_view(log).substr(at, end - at));
      // Steps past the newline; the last line without a newline ends the loop.
      at = end + 1;
    }
    vanta::unit_flush(log_unit);

    std::fflush(stderr);
    // Standard error is copied whole from byte 0, set-up messages included, so a failing chunk's
    // messages appear.
    copy_part(f.err, 0, STDERR_FILENO);
    if (tables) table().append(f.table);

    std::ifstream result(f.result);
    Tally t;
    int incomplete = 0;
    // Only a complete result line counts the chunk as ended normally; its warnings then count as
    // given for the chunks after it.
    if (result >> t.read >> t.used >> t.outside >> t.position >> t.time >> t.run_on >> t.missing >> incomplete) {
      t.incomplete = incomplete != 0;
      add(joined.tally, t);
      joined.ended.push_back(t);
      for (Once kind : {Once::run_on, Once::position, Once::time})
        if (count_of(t, kind) > 0) warned[static_cast<int>(kind)] = true;
    } else {
      // Without a result, the warnings its marks noted still count as given.
      for (int kind = 0; kind < 3; ++kind) warned[kind] = warned[kind] || gave[kind];
    }
    // Counts every chunk joined, failed ones included.
    ++joined.chunks;
  }
  return joined;
}

}  // namespace trackprobe
