/*
 * Reads a file descriptor in blocks into one growing buffer and hands out lines as views into it,
 * splits a line into whitespace fields, and appends numbers to a result line with std::to_chars.
 * InputLines keeps the unread bytes between begin_ and end_; next searches them for a newline and
 * calls fill to move them to the front and read more, so a view from next stays valid only until
 * the following call.
 */
#include "textio.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "cli.hpp"

namespace vanta::cli {

namespace {

constexpr std::size_t BLOCK = std::size_t{1} << 20;

}  // namespace

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

InputLines::InputLines(std::string_view command, int fd, std::string_view source)
    : command_(command), source_(source), fd_(fd), buffer_(BLOCK) {}

// Moves the unread rest to the front, makes room (a line longer than the
// buffer doubles it) and reads one block; false at the end of the input.
bool InputLines::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // With 1 MiB of buffer and 700 KiB still unread after the move, 324 KiB is free, below half a
  // block, so the buffer doubles to 2 MiB.
  if (buffer_.size() - end_ < BLOCK / 2) buffer_.resize(buffer_.size() * 2);
  while (true) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    // An interrupted read is retried; any other error ends the input with a UsageError.
    if (errno != EINTR)
      throw UsageError(command_ + ": cannot read " + source_ + ": " + std::generic_category().message(errno));
  }
}

bool InputLines::next(std::string_view& line) {
  std::size_t searched = begin_;
  while (true) {
    const void* nl = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (nl) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, at - begin_);
      begin_ = at + 1;
      ++number_;
      return true;
    }
    if (!at_end_) {
      // What has been searched moves to the front with the rest.
      const std::size_t unread = end_ - begin_;
      if (fill()) {
        // The bytes already searched had no newline and now sit at the front, so the search
        // resumes after them instead of rescanning a long line.
        searched = unread;
        continue;
      }
      at_end_ = true;
    }
    // Text after the last newline is one more line; a newline at the very end yields no empty
    // line.
    if (begin_ == end_) return false;
    line = std::string_view(buffer_.data() + begin_, end_ - begin_);
    begin_ = end_;
    ++number_;
    return true;
  }
}

std::size_t split_fields(std::string_view line, std::string_view* fields, std::size_t max) {
  std::size_t n = 0, i = 0;
  const std::size_t size = line.size();
  while (true) {
    while (i < size && is_space(line[i])) ++i;
    if (i == size) return n;
    const std::size_t start = i;
    while (i < size && !is_space(line[i])) ++i;
    // A field beyond max is only counted, never stored, so fields needs just max slots.
    if (n == max) return max + 1;
    fields[n++] = line.substr(start, i - start);
  }
}

void append_integer(std::string& line, long long value) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  line.append(text, result.ptr);
}

void append_zero_padded(std::string& line, int value, int width) {
  char text[16];
  // Negating in long long keeps INT_MIN from overflowing; the sign counts in width, so -5 with
  // width 3 gives "-05".
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  const auto result = std::to_chars(text, text + sizeof text, magnitude);
  const int digits = static_cast<int>(result.ptr - text);
  if (value < 0) {
    line.push_back('-');
    --width;
  }
  if (digits < width) line.append(static_cast<std::size_t>(width - digits), '0');
  line.append(text, result.ptr);
}

void append_general(std::string& line, double value, int precision) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  line.append(text, result.ptr);
}

}  // namespace vanta::cli
