// trackprobe's output table: written in large pieces, emptied on opening,
// removed when it cannot be written completely.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "trackprobe.hpp"
#include "vanta/vanta.hpp"

namespace trackprobe {
namespace {

// Lines still in the buffer when the process ends on a path that did not
// close the table (an abnormal end) go to the file, so that the table
// holds every line this run wrote before it stopped.  The process is
// already ending with a failure status.
void flush_table_at_exit() { table().flush_at_exit(); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

Table& table() {
  static Table t;
  return t;
}

void Table::open(const Settings& s, int observations) {
  const int unit = vanta::getefile(s.output_name, false, true, PROGNAME);
  if (unit < 0) {
    vanta::unit_write_line(vanta::STDOUT_UNIT, " ERROR in opening output data file!");
    std::fflush(stdout);
    quit(2);
  }
  unit_ = unit;
  path_ = vanta::unit_path(unit);
  std::FILE* stream = vanta::unit_stream(unit);
  struct stat file {}, input {};
  if (::fstat(::fileno(stream), &file) != 0) write_failed(errno);
  regular_ = S_ISREG(file.st_mode);
  // Emptying the table would destroy the observations before they are read.
  if (::fstat(::fileno(vanta::unit_stream(observations)), &input) == 0 && regular_ && same_file(file, input)) {
    unit_ = -1;  // nothing of it is to be removed
    std::fflush(stdout);
    std::fprintf(stderr, "trackprobe: the output table \"%s\" is the observation file\n", path_.c_str());
    quit(2);
  }
  // The file is kept when it exists; what an earlier run left in it goes.
  // An empty file is left as it is: cutting it to nothing would still mark
  // it, for some file systems (ext4), as a file being replaced, whose pages
  // are then written out while it is closed.
  if (regular_ && file.st_size > 0 && ::ftruncate(::fileno(stream), 0) != 0) write_failed(errno);
  // The buffer here is the only one: each flush is one write.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  if (!buffer_) {
    buffer_ = std::make_unique<char[]>(BUFFER_SIZE);
    capacity_ = BUFFER_SIZE;
    std::atexit(flush_table_at_exit);
  }
  used_ = 0;
  written_ = 0;
}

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

int Table::send() {
  if (unit_ < 0 || used_ == 0) return 0;
  const int status = vanta::unit_write_text(unit_, std::string_view(buffer_.get(), used_));
  if (status == 0) written_ += static_cast<long long>(used_);
  used_ = 0;
  return status;
}

void Table::flush() {
  if (const int status = send(); status != 0) write_failed(status);
}

void Table::flush_at_exit() {
  if (const int status = send(); status != 0) discard(status);
}

void Table::close() {
  flush();
  const int unit = unit_;
  unit_ = -1;
  const int status = vanta::unit_close(unit);
  if (status != 0) {
    unit_ = unit;
    write_failed(status);
  }
}

void Table::write_failed(int status) {
  discard(status);
  quit(2);
}

void Table::discard(int status) {
  // The file is cut at an arbitrary byte: nothing of it stays.  Only the
  // file this run opened is removed, and a device or pipe is left alone.
  const int unit = unit_;
  unit_ = -1;
  used_ = 0;
  if (unit >= 0 && regular_) {
    std::FILE* stream = vanta::unit_stream(unit);
    struct stat opened {}, named {};
    if (stream && ::fstat(::fileno(stream), &opened) == 0) {
      if (::ftruncate(::fileno(stream), 0) != 0) { /* removed below when it is still there */ }
      if (::lstat(path_.c_str(), &named) == 0 && S_ISREG(named.st_mode) && same_file(opened, named))
        ::unlink(path_.c_str());
    }
  }
  std::fflush(stdout);
  std::fprintf(stderr, "trackprobe: cannot write the output table \"%s\": %s\n", path_.c_str(),
               std::strerror(status));
}

}  // namespace trackprobe
