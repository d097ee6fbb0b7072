// Shared pieces of the tool: the result stream, number parsing, point input.
#include "cli.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "textio.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::cli {

namespace {
std::FILE* result_stream = stdout;
}  // namespace

std::FILE* out() { return result_stream; }

// Results are written in pieces of 1 MiB (a million points make 40 MB).
// The buffer is the tool's own (given none, the C library picks the
// size) and lives as long as the process, which flushes at its end.
void set_out(std::FILE* stream) {
  static char buffer[std::size_t{1} << 20];
  result_stream = stream;
  std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
}

void say(std::string_view line) {
  ::fwrite_unlocked(line.data(), 1, line.size(), result_stream);
  ::putc_unlocked('\n', result_stream);
}

int parse_int(std::string_view text, std::string_view what) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const bool whole = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
                     (digits.front() != '-' || text.front() != '+');
  if (!whole || value < INT_MIN || value > INT_MAX)
    throw UsageError(std::string(what) + ": not an integer: " + quoted(text));
  return static_cast<int>(value);
}

// A decimal number that std::from_chars reads whole into a normal double
// is taken at once (both it and strtod round correctly); everything else
// (zero, which may hide an underflow, subnormals, hexadecimal, infinities,
// signs strtod reads differently, malformed text) takes strtod's path,
// whose answers and refusals stay the tool's rule.
double parse_double(std::string_view text, std::string_view what) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (!digits.empty() && digits.front() != '+' && (digits.front() != '-' || text.front() != '+')) {
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc() && end == digits.data() + digits.size() && std::isnormal(value)) return value;
  }
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = copy.empty() || is_space(copy.front()) ? 0.0 : std::strtod(copy.c_str(), &end);
  // A number below the normal range (a subnormal, or one that rounds to
  // zero) is still a number; only an overflow is not.
  if (copy.empty() || is_space(copy.front()) || end != copy.c_str() + copy.size() || !std::isfinite(value) ||
      (errno == ERANGE && std::fabs(value) >= DBL_MIN))
    throw UsageError(std::string(what) + ": not a finite number: " + quoted(text));
  return value;
}

void read_pairs(std::string_view command, const std::function<void(double, double, long)>& point) {
  InputLines input(command);
  std::string_view line;
  std::string_view f[2];
  std::string where;
  while (input.next(line)) {
    const std::size_t n = split_fields(line, f, 2);
    if (n == 0) continue;
    where.assign(command).append(": line ");
    append_integer(where, input.number());
    if (n != 2) throw UsageError(where + ": expected two numbers, found " + quoted(line));
    point(parse_double(f[0], where), parse_double(f[1], where), input.number());
  }
}

bool wants_help(std::span<const std::string_view> args) {
  for (std::string_view a : args)
    if (a == "-h" || a == "--help") return true;
  return false;
}

}  // namespace vanta::cli
