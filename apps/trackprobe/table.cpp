// trackprobe's output table: written in large pieces under its partial
// name, put at its final name when complete, removed when the run fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chunks.hpp"
#include "trackprobe.hpp"
#include "vanta/vanta.hpp"

namespace trackprobe {
namespace {

// A run that ends without closing the table (an abnormal end through the
// exit routine, a failure) leaves no partial table behind: the earlier
// table stays as it was.
void discard_table_at_exit() { table().discard(); }

// Looks the trimmed logical name up through nameval into a 512-character blank-filled buffer and
// returns the value with its surrounding blanks trimmed.
std::string path_of(std::string_view logical_name) {
  std::string value(512, ' ');
  vanta::nameval(vanta::trim(logical_name), value);
  return std::string(vanta::trim(value));
}

}  // namespace

// A function-local static, so one table serves the whole process: the run, the chunk writers and
// the exit handler all reach the same buffer and output.
Table& table() {
  static Table t;
  return t;
}

std::string input_path(const Settings& s) { return path_of(s.input_name); }

// Quits with status 2 when the output table would land on any input, including every file that a
// model logical name lists.
void check_table_is_no_input(const Settings& s) {
  using vanta::program::Input;
  std::vector<Input> inputs = {
      {path_of(s.input_name), "the observation file"},
      {path_of("GRIDDESC"), "the grid description file (GRIDDESC)"},
      {path_of("SCENFILE"), "the scenario file (SCENFILE)"},
      {path_of("LOGFILE"), "the log file (LOGFILE)"},
  };
  // A model file named as a list is every file of the list.
  for (const auto& [name, what] : {std::pair{"vora_conc", "the concentration file (vora_conc)"},
                                   std::pair{"metcro_3d", "the layer-height file (metcro_3d)"},
                                   std::pair{"gridcro_2d", "the terrain file (gridcro_2d)"}})
    for (std::string& file : vanta::files_of(name)) inputs.push_back({std::move(file), what});
  // Both names are checked because the bytes go to the partial file first and only later reach the
  // final name.
  const std::string path = path_of(s.output_name);
  if (!vanta::program::output_is_no_input("trackprobe", "output table", path, inputs) ||
      !vanta::program::output_is_no_input("trackprobe", "output table", vanta::program::partial_name(path), inputs))
    quit(2);
}

// With a host set, no file is created: send() hands the buffered bytes to the host's table sink
// instead.
void Table::open(const Settings& s) {
  output_.reset();
  if (!host()) {
    path_ = path_of(s.output_name);
    output_ = std::make_unique<vanta::program::Output>("trackprobe");
    if (path_.empty() || !output_->create(path_)) {
      vanta::unit_write_line(vanta::STDOUT_UNIT, " ERROR in opening output data file!");
      std::fflush(stdout);
      quit(2, "ERROR in opening output data file!");
    }
  }
  // The buffer and the exit handler are set up together, so the handler is registered at most once
  // per process, however many runs reopen the table.
  if (!buffer_) {
    buffer_ = std::make_unique<char[]>(BUFFER_SIZE);
    capacity_ = BUFFER_SIZE;
    std::atexit(discard_table_at_exit);
  }
  used_ = 0;
  written_ = 0;
}

std::string Table::partial_path() const { return output_ ? output_->partial() : std::string(); }

// An offset of 0 or more writes into an existing file starting at that byte; a negative offset
// creates or truncates the file for this part alone.
void Table::open_part(const std::string& path, long long offset, const Settings& s) {
  path_ = path_of(s.output_name);
  part_fd_ = offset >= 0 ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC)
                         : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A failed seek is handled like a failed open, so a descriptor left at the wrong place is never
  // written to.
  if (part_fd_ >= 0 && offset >= 0 && ::lseek(part_fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    ::close(part_fd_);
    part_fd_ = -1;
  }
  if (part_fd_ < 0) {
    const std::string message = "cannot create the table part \"" + path + "\": " + std::strerror(errno);
    std::fprintf(stderr, "trackprobe: %s\n", message.c_str());
    quit(2, message);
  }
  if (!buffer_) {
    buffer_ = std::make_unique<char[]>(BUFFER_SIZE);
    capacity_ = BUFFER_SIZE;
  }
  used_ = 0;
  written_ = 0;
}

// Flushing first puts the buffered lines ahead of the copied part; the count grows by the part's
// size from stat, or by 0 when stat fails.
void Table::append(const std::string& part) {
  flush();
  struct stat st{};
  const long long size = ::stat(part.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  if (!copy_part(part, 0, fd())) write_failed(errno != 0 ? errno : EIO);
  written_ += size;
}

// The part's descriptor comes before the output's; -1 when there is neither, which send() takes as
// host mode.
int Table::fd() const {
  if (part_fd_ >= 0) return part_fd_;
  return output_ ? output_->fd() : -1;
}

// After the flush the buffer is empty, so any size up to capacity fits; a larger size replaces the
// buffer, and the capacity never shrinks.
void Table::make_room(std::size_t size) {
  flush();
  if (size <= capacity_) return;
  // A line longer than the whole buffer (thousands of observed values).
  buffer_ = std::make_unique<char[]>(size);
  capacity_ = size;
}

void Table::write_line(std::string_view line) {
  char* p = room(line.size());
  std::memcpy(p, line.data(), line.size());
  end_line(p + line.size());
}

// Returns 0 or an errno value. Short writes continue from where they stopped: with 10 bytes
// buffered, a write of 4 is followed by one of 6. EINTR is retried, and a write of 0 bytes reports
// EIO.
int Table::send() {
  if (used_ == 0) return 0;
  if (const Host* h = host(); h && fd() < 0) {
    // The host gets the whole buffer in one call, or nothing when it has no table sink, and the
    // bytes count as written either way.
    if (h->table) h->table(buffer_.get(), used_);
    written_ += static_cast<long long>(used_);
    used_ = 0;
    return 0;
  }
  if (fd() < 0) return 0;
  const char* p = buffer_.get();
  std::size_t left = used_;
  while (left > 0) {
    const ssize_t n = ::write(fd(), p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  written_ += static_cast<long long>(used_);
  used_ = 0;
  return 0;
}

void Table::flush() {
  if (const int status = send(); status != 0) write_failed(status);
}

void Table::discard() {
  used_ = 0;
  if (output_) output_->discard();
}

// A part is only closed, never committed; the output's partial file is moved to its final name,
// and a failed move quits with status 2.
void Table::close() {
  flush();
  if (part_fd_ >= 0) {
    const int status = ::close(part_fd_) == 0 ? 0 : errno;
    part_fd_ = -1;
    if (status != 0) write_failed(status);
    return;
  }
  if (output_ && !output_->commit()) quit(2, "cannot put the output table \"" + path_ + "\" in place");
  output_.reset();
}

// Discarding first means that the partial table is gone before quit ends the run.
void Table::write_failed(int status) {
  discard();
  std::fflush(stdout);
  const std::string message =
      "cannot write the output table \"" + path_ + "\": " + std::string(std::strerror(status));
  std::fprintf(stderr, "trackprobe: %s\n", message.c_str());
  quit(2, message);
}

}  // namespace trackprobe
