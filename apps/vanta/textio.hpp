// Line input and result output of the tool's streaming subcommands: standard
// input read in large blocks and handed out line by line, numbers appended
// to a result line with std::to_chars (the same text as printf's %d, %0Nd and
// %.Ng), and the whitespace-separated fields of a line without allocation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vanta::cli {

// Lines of a file descriptor (standard input by default), read in blocks
// of 1 MiB or more.  A line is the text up to a newline, without it; text
// after the last newline is a last line.  A failed read is a UsageError:
// "COMMAND: cannot read SOURCE: reason".
class InputLines {
 public:
  explicit InputLines(std::string_view command, int fd = 0, std::string_view source = "standard input");
  // The next line; false at the end of the input.
  bool next(std::string_view& line);
  // Number of the line last returned (1 for the first).
  long number() const { return number_; }

 private:
  bool fill();

  std::string command_, source_;
  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool at_end_ = false;
  long number_ = 0;
};

// Blank, tab, carriage return, newline, vertical tab or form feed.
bool is_space(char c);

// Splits `line` at white space into at most `max` fields; returns the
// number of fields found, or max + 1 when there are more.
std::size_t split_fields(std::string_view line, std::string_view* fields, std::size_t max);

// Appends to a result line: an integer as %lld, an integer as %0*d (zero
// padded after the sign to `width` characters), a double as %.*g.
void append_integer(std::string& line, long long value);
void append_zero_padded(std::string& line, int value, int width);
void append_general(std::string& line, double value, int precision);

}  // namespace vanta::cli
