/*
 * Reads environment variables as flags, integers, reals, doubles, text and comma lists, logging
 * every outcome. Each reader reports through a status: -2 unset, -1 set but empty, 0 read, 1
 * unreadable; in every non-zero case it returns the default. The field-level wrappers cut a
 * blank-padded name at its first blank and pass it to the C-string readers. getefile() resolves a
 * logical name to a path via nameval(), checks it with stat() and opens it on a fresh unit. The
 * only shared state is the log unit in EnvState, which the lifecycle registration resets. Every
 * public routine holds an ApiGuard for its whole body, including calls made from another routine.
 */
#include "vanta/foundation/env.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"

namespace vanta {
namespace {

// Log messages are cut to one less than this. It is also the width envstr() uses when its value
// arrives empty.
constexpr std::size_t MESSAGE_WIDTH = 10000;  // messages are built in a buffer of this size

// getefile()'s own copy of the log unit.
struct EnvState {
  // -1 until getefile() first calls init3(); the lifecycle reset puts it back to -1.
  int logdev = -1;
};

EnvState& env_state() {
  static EnvState state;
  return state;
}

const char* yes_no(bool flag) { return flag ? "TRUE" : "FALSE"; }

// A 12000-character message keeps its first 9999 characters.
std::string cut_message(std::string text) {
  if (text.size() > MESSAGE_WIDTH - 1) text.resize(MESSAGE_WIDTH - 1);
  return text;
}

// The value of a variable: nullptr when it is not set.
const char* lookup(const char* name) { return name && *name ? std::getenv(name) : nullptr; }

// Stops at the first blank, tab, newline, carriage return or NUL, and at env_name()'s default
// length limit.
std::string name_text(std::string_view field) { return env_name(field); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of `v` (after white space): sign, digits
// with an optional point, an optional exponent.  Empty when no digit can be
// read.  Only decimal forms count: "0x10" is 0, "nan" and "inf" are no number.
std::string decimal_prefix(const char* v) {
  // Trace of "  -1.5e3x": blanks skipped, sign and three digits taken, exponent taken, result
  // "-1.5e3". "." or "-" alone has no digit and gives empty.
  const char* p = v;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  for (; is_digit(*p); ++p) ++digits;
  if (*p == '.')
    for (++p; is_digit(*p); ++p) ++digits;
  if (digits == 0) return {};
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // An exponent counts only with a digit after it: "3e+" gives "3", so strtod never sees a
    // dangling exponent.
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  return std::string(start, p);
}

}  // namespace

// A field that starts with a blank gives an empty name, not the text after the blank.
std::string env_name(std::string_view field, std::size_t max_length) {
  const ApiGuard api_guard;
  std::size_t n = 0;
  while (n < field.size() && n < max_length && field[n] != ' ' && field[n] != '\t' && field[n] != '\n' &&
         field[n] != '\r' && field[n] != '\0')
    ++n;
  return std::string(field.substr(0, n));
}

// ------------------------------------------------------ string-level readers

bool envync(const char* name, const char* /*description*/, bool defaultval, int* status) {
  const ApiGuard api_guard;
  const char* v = lookup(name);
  if (!v) {
    *status = -2;
    m3mesgc(strprintf("%s %s %s  %s", "Value for", name, "not defined;returning default: ", yes_no(defaultval)).c_str());
    return defaultval;
  }
  if (!*v) {
    *status = -1;
    m3mesgc(strprintf("%s %s %s:  %s", "Value for", name, "defined but empty; returning default ", yes_no(defaultval)).c_str());
    return defaultval;
  }
  // A leading '.' is skipped so ".TRUE." and ".false." are read by their second character. Only
  // that one letter is checked, so "Yes", "nope" and "TRUE" all read; "." alone meets the NUL and
  // is unreadable.
  char c = v[0] == '.' ? v[1] : v[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'T' || c == 'Y' || c == 'F' || c == 'N') {
    const bool result = (c == 'T' || c == 'Y');
    *status = 0;
    // The raw value goes into this message, so it is cut to the message limit.
    m3mesgc(cut_message(strprintf("%s %s:  %s %s", "Value for", name, v, result ? "returning TRUE" : "returning FALSE")).c_str());
    return result;
  }
  *status = 1;
  // The bad value appears at most 16 characters long (%.16s). The final false is passed the same
  // way by every reader here.
  m3errc("envync", 0, 0,
         strprintf("%s %s %s: '%.16s', %s  %s", "Value for", name, "not T,F,Y, or N ", v, "returning defaultval  ", yes_no(defaultval)).c_str(),
         false);
  return defaultval;
}

int envintc(const char* name, const char* /*description*/, int defaultval, int* status) {
  const ApiGuard api_guard;
  const char* v = lookup(name);
  if (!v) {
    *status = -2;
    m3mesgc(strprintf("%s %s %s:  %d", "Value for", name, "not defined; returning default", defaultval).c_str());
    return defaultval;
  }
  if (!*v) {
    *status = -1;
    m3mesgc(strprintf("%s %s %s:  %d", "Value for", name, "defined but empty; returning default ", defaultval).c_str());
    return defaultval;
  }
  // errno is cleared so that ERANGE can only come from this strtol call. strtol accepts leading
  // white space and stops at the first non-digit, so "12abc" reads as 12 with status 0.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(v, &end, 10);
  // No digits, or a number outside the 32-bit range: unreadable.
  if (end == v || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
    *status = 1;
    m3errc("envintc", 0, 0,
           strprintf("%s %s %s: '%.16s', %s  %d", "Value for", name, "not an integer ", v, "returning default", defaultval).c_str(),
           false);
    return defaultval;
  }
  *status = 0;
  m3mesgc(strprintf("%s %s:  %d", "Value for", name, static_cast<int>(value)).c_str());
  return static_cast<int>(value);
}

float envrealc(const char* name, const char* /*description*/, float defaultval, int* status) {
  const ApiGuard api_guard;
  const char* v = lookup(name);
  if (!v) {
    *status = -2;
    m3mesgc(strprintf("%s %s %s:  %G", "Value for", name, "not defined; returning default ", defaultval).c_str());
    return defaultval;
  }
  if (!*v) {
    *status = -1;
    m3mesgc(strprintf("%s %s %s:  %G", "Value for", name, "defined but empty; returning default ", defaultval).c_str());
    return defaultval;
  }
  // strtod sees only the decimal prefix, so "0x10" reads as 0, "nan" is refused, and trailing text
  // is ignored: "2.5km" gives 2.5.
  const std::string number = decimal_prefix(v);
  const double value = std::strtod(number.c_str(), nullptr);
  // A number too large for single precision is as unreadable as no number.
  if (number.empty() || !std::isfinite(static_cast<float>(value))) {
    *status = 1;
    m3errc("envrealc", 0, 0,
           strprintf("%s %s %s: '%.16s', %s  %G", "Value for", name, "not a real ", v, "returning default ", defaultval).c_str(),
           false);
    return defaultval;
  }
  *status = 0;
  const float result = static_cast<float>(value);
  m3mesgc(strprintf("%s %s:  %G", "Value for", name, result).c_str());
  return result;
}

double envdblec(const char* name, const char* /*description*/, double defaultval, int* status) {
  const ApiGuard api_guard;
  const char* v = lookup(name);
  if (!v) {
    *status = -2;
    m3mesgc(strprintf("%s %s %s:  %G", "Value for", name, "not defined;returning default ", defaultval).c_str());
    return defaultval;
  }
  if (!*v) {
    *status = -1;
    m3mesgc(strprintf("%s %s %s:  %G", "Value for", name, "defined but empty; returning default ", defaultval).c_str());
    return defaultval;
  }
  const std::string number = decimal_prefix(v);
  const double value = std::strtod(number.c_str(), nullptr);
  // strtod returns infinity for a value such as "1e400", which fails the finiteness test and gives
  // status 1.
  if (number.empty() || !std::isfinite(value)) {
    *status = 1;
    m3errc("envdblec", 0, 0,
           strprintf("%s %s %s: '%.16s', %s  %G", "Value for", name, "not a double ", v, "returning default:", defaultval).c_str(),
           false);
    return defaultval;
  }
  *status = 0;
  m3mesgc(strprintf("%s %s:  %G", "Value for ", name, value).c_str());
  return value;
}

namespace {

// The text envstrc() hands back, and its log line.
std::string env_text(const char* name, const char* defaultval, std::size_t width, int& status) {
  // Both the empty and the unset case return the default. Whichever text is returned is cut to
  // `width`, and the same text is quoted in the log.
  const char* v = lookup(name);
  std::string text;
  std::string message;
  if (v && *v) {
    status = 0;
    text = v;
    message = strprintf("%s %s:  '", "Value for", name);
  } else if (v) {
    status = -1;
    text = defaultval;
    message = strprintf("%s %s %s:  '", "Value for", name, "defined but empty; returning default");
  } else {
    status = -2;
    text = defaultval;
    message = strprintf("%s %s %s:  '", "Value for", name, "not defined; returning defaultval '");
  }
  if (text.size() > width) text.resize(width);
  // The min keeps the subtraction from wrapping when the prefix alone already exceeds 9998
  // characters. The quoted text then fills the rest, so the message plus the closing quote stays
  // within 9999.
  const std::size_t room = MESSAGE_WIDTH - 2 - std::min(message.size(), MESSAGE_WIDTH - 2);
  message += text.substr(0, room);
  message += "'";
  m3mesgc(message.c_str());
  return text;
}

}  // namespace

// Writes exactly `width` bytes into `value`, blank-padded and with no terminating NUL, so the
// caller's buffer must hold `width` bytes. A width of 0 writes nothing.
void envstrc(const char* name, const char* /*description*/, const char* defaultval, char* value,
             int* status, int width) {
  const ApiGuard api_guard;
  // A negative width becomes 0 before the size_t conversions, so it cannot wrap to a huge size.
  if (width <= 0) width = 0;
  const std::string text = env_text(name, defaultval, static_cast<std::size_t>(width), *status);
  // A field of `width` characters, blank-padded, as the field-level callers expect.
  const std::string field = pad(text, static_cast<std::size_t>(width));
  std::memcpy(value, field.data(), field.size());
}

// ------------------------------------------------------- field-level wrappers

bool envyn(std::string_view name, std::string_view description, bool defaultval, int& status) {
  const ApiGuard api_guard;
  // Each wrapper passes the description along, but the C readers above ignore it.
  return envync(name_text(name).c_str(), std::string(description).c_str(), defaultval, &status);
}

int envint(std::string_view name, std::string_view description, int defaultval, int& status) {
  const ApiGuard api_guard;
  return envintc(name_text(name).c_str(), std::string(description).c_str(), defaultval, &status);
}

float envreal(std::string_view name, std::string_view description, float defaultval, int& status) {
  const ApiGuard api_guard;
  return envrealc(name_text(name).c_str(), std::string(description).c_str(), defaultval, &status);
}

double envdble(std::string_view name, std::string_view description, double defaultval, int& status) {
  const ApiGuard api_guard;
  return envdblec(name_text(name).c_str(), std::string(description).c_str(), defaultval, &status);
}

void envstr(std::string_view name, std::string_view /*description*/, std::string_view defaultval,
            std::string& value, int& status) {
  const ApiGuard api_guard;
  // A value of size 0 on entry takes the text at its natural length.
  const std::size_t width = value.empty() ? MESSAGE_WIDTH : value.size();
  const std::string text = env_text(name_text(name).c_str(), std::string(defaultval).c_str(), width, status);
  value = value.empty() ? text : pad(text, width);
}

// ------------------------------------------------------------ logical names

void nameval(std::string_view lname, std::string& value) {
  const ApiGuard api_guard;
  // The size of `value` on entry sets the width the result is fitted to with pad().
  const std::size_t width = value.size();
  std::string name;
  // Only the part before the first blank is looked up, at most 511 characters. An empty lname or
  // one starting with a blank leaves the name empty, so the lookup fails and lname itself is
  // returned. Example: "INFILE  x" looks up INFILE; if that is unset, the result is "INFILE  x"
  // padded.
  if (!lname.empty() && lname[0] != ' ') {
    const std::size_t blank = lname.find(' ');
    name = std::string(lname.substr(0, std::min<std::size_t>(blank == std::string_view::npos ? lname.size() : blank, 511)));
  }
  const char* v = lookup(name.c_str());
  value = pad(v ? std::string_view(v) : lname, width);
}

// Name and value are trimmed, and an existing variable is overwritten. Only ENOMEM is logged;
// other setenv failures, such as EINVAL for an empty name or one containing '=', return false
// silently.
bool setenvvar(std::string_view name, std::string_view value) {
  const ApiGuard api_guard;
  const std::string n(trim(name)), v(trim(value));
  if (::setenv(n.c_str(), v.c_str(), 1) == 0) return true;
  if (errno == ENOMEM) m3mesg("SETENVVAR:  malloc() failure");
  return false;
}

namespace {

// Writes a block of lines to the log.  When the log itself cannot be
// written, says so (for as much as still reaches it) and gives the status.
int log_block(std::initializer_list<std::string> lines) {
  // Stops at the first line the log refuses and returns its status, so later lines are never
  // written. The notice that follows ignores its own write failures.
  for (const std::string& line : lines) {
    const int status = log_line(line);
    if (status == 0) continue;
    log_line("");
    log_line("     ERROR writing log message.");
    log_line("");
    log_line(" I/O status:" + fmt_i(status, 7));
    log_line("");
    return status;
  }
  return 0;
}

}  // namespace

int getefile(std::string_view lname, bool rdonly, bool fmted, std::string_view /*caller*/) {
  const ApiGuard api_guard;
  EnvState& st = env_state();
  // init3() runs on the first call after each reset, and its result is kept in logdev.
  if (st.logdev < 0) st.logdev = init3();

  // nameval() fits its result to the width it is given, so the resolved path is held in 512 blanks
  // and then trimmed.
  std::string path(512, ' ');
  nameval(lname, path);
  const std::string name(trim(lname));
  const std::string file(trim(path));

  struct stat info;
  bool exists = false;
  // ENOENT and ENOTDIR mean the file does not exist. Any other stat() error, such as EACCES, is
  // logged and gives -1 before any unit is taken.
  if (::stat(file.c_str(), &info) == 0) {
    exists = true;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    m3mesg("Error" + fmt_i(errno, 11) + "  inquiring about " + name);
    m3mesg("Path-name: " + file);
    return -1;
  }

  if (rdonly && !exists) {
    log_block({"", " ERROR: input file not found: " + name, " " + file, ""});
    return -1;
  }
  // An existing output file is only warned about; the call fails here only when that warning
  // cannot be logged.
  if (!rdonly && exists && log_block({"", " WARNING: output file already exists: " + name, " " + file, ""}) != 0)
    return -1;
  const int unit = junit();
  // Output uses Unknown status with read-write access, so an existing file is opened rather than
  // refused.
  const UnitOptions options = rdonly ? UnitOptions{UnitStatus::Old, UnitAction::Read, fmted}
                                     : UnitOptions{UnitStatus::Unknown, UnitAction::ReadWrite, fmted};
  const int iostat = unit_open(unit, file, options);
  if (iostat != 0) {
    log_block({"", "     ERROR: file not opened successfully", "", " " + name + ":" + file,
               " I/O status:  " + fmt_i(iostat, 7), ""});
    return -1;
  }
  const std::string opened = rdonly ? "\" opened for input on unit:" : "\" opened for output on unit:";
  if (log_block({"", "     File \"" + name + opened + fmt_i(unit, 4), "     " + file, ""}) != 0) {
    unit_close(unit);  // the caller gets no unit, so none stays open
    return -1;
  }
  // A unit number on success; each failure path above returns -1.
  return unit;
}

bool strlist(std::string_view name, std::string_view description, int nmax, int& count,
             std::span<std::string> list, int width) {
  const ApiGuard api_guard;
  // Room for 200 names of 16 characters with their commas, a prefix and
  // blanks around the names; a longer value is refused whole rather than
  // read in part.
  constexpr std::size_t FIELD = 8192;
  const std::string list_name = name_text(name);
  if (const char* raw = lookup(list_name.c_str()); raw && std::strlen(raw) > FIELD) {
    m3mesg("The list in environment variable \"" + list_name + "\" is longer than " + std::to_string(FIELD) +
           " characters: " + std::to_string(std::strlen(raw)));
    return false;
  }
  std::string value(FIELD, ' ');
  int status = 0;
  envstr(name, description, " ", value, status);
  if (status != 0) {
    m3mesg("Could not get environment variable \"" + std::string(trim(name)) + "\"");
    return false;
  }
  // The prefix is matched case-insensitively. A status of 0 guarantees a non-empty value, but it
  // may still be all blanks, which yields count 0 and false.
  std::size_t pos = upper(value.substr(0, 5)) == "LIST:" ? 5 : 0;  // 0-based scan position
  const std::size_t last = FIELD - 1;
  // Never more entries than both nmax and the span allow.
  const int limit = std::min<int>(nmax, static_cast<int>(list.size()));
  bool failed = false;
  bool finished = false;
  count = 0;
  for (int i = 1; i <= limit; ++i) {
    while (pos < FIELD && (value[pos] == ' ' || value[pos] == '\t')) ++pos;
    // Only blanks remain, as after a trailing comma. Trace of "a,": entry "a" is taken and pos
    // moves to 2; the next pass skips to the end and sets count to 1.
    if (pos >= last) {
      count = i - 1;
      finished = true;
      break;
    }
    const std::size_t comma = value.find(',', pos);
    const std::size_t stop = comma == std::string::npos ? FIELD : comma;
    const std::string_view entry = trim(std::string_view(value).substr(pos, stop - pos));
    // An empty or over-wide entry marks failure but is still counted; scanning goes on, and that
    // slot of list is left untouched.
    if (entry.empty() || entry.size() > static_cast<std::size_t>(width))
      failed = true;
    else
      list[static_cast<std::size_t>(i - 1)] = pad(entry, static_cast<std::size_t>(width));
    // Trace of "LIST: a, b ,c" with width 4: entries a, b and c are stored as "a   ", "b   ", "c
    // "; c has no comma after it, so count is 3.
    if (comma == std::string::npos || comma + 1 >= last) {
      count = i;
      finished = true;
      break;
    }
    pos = comma + 1;
  }
  // All slots were used while text remained. With nmax 2 and "a,b,c", pos rests on "c", which is
  // not blank, so the call returns false.
  if (!finished) {
    count = limit;
    if (!is_blank(std::string_view(value).substr(std::min(pos, FIELD)))) return false;
  }
  // Count 0 or any bad entry gives false even when count is set.
  return count > 0 && !failed;
}

// Characters up to and including blank, and control characters, are skipped at the front. Empty
// text gives BADVALUE3 converted to double.
double str2dble(std::string_view text) {
  const ApiGuard api_guard;
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= 32) ++first;
  const std::string_view number = trim(text.substr(first));
  if (number.empty()) return static_cast<double>(BADVALUE3);
  double value = 0;
  // The list-directed read must succeed, and the text may hold no blank, comma, slash or asterisk,
  // so "1.5 2" and "3*1.0" are refused. The warning always shows IOSTAT 1.
  if (read_list(number, {&value}).ok() && number.find_first_of(" ,/*") == std::string_view::npos) return value;
  m3warn("STR2DBLE", 0, 0, "Error reading REAL from \"" + std::string(number) + "\"; IOSTAT=" + fmt_i(1, 7));
  return static_cast<double>(BADVALUE3);
}

// ----------------------------------------------------------- text routines

int index1(std::string_view name, int n, std::span<const std::string> list) {
  // 1-based index of the first entry that same_text() matches, so the first of any duplicates
  // wins. Only min(n, list.size()) entries are searched, and 0 means no match.
  const ApiGuard api_guard;
  const int limit = std::min<int>(n, static_cast<int>(list.size()));
  for (int i = 0; i < limit; ++i)
    if (same_text(name, list[static_cast<std::size_t>(i)])) return i + 1;
  return 0;
}

int indexint1(int key, int n, std::span<const int> list) {
  const ApiGuard api_guard;
  const int limit = std::min<int>(n, static_cast<int>(list.size()));
  for (int i = 0; i < limit; ++i)
    if (list[static_cast<std::size_t>(i)] == key) return i + 1;
  return 0;
}

void upcase(std::string& text) {
  const ApiGuard api_guard;
  text = upper(text);
}

// The count of leading blanks and tabs; an all-blank text gives its full length.
int lblank(std::string_view text) {
  const ApiGuard api_guard;
  std::size_t n = 0;
  while (n < text.size() && (text[n] == ' ' || text[n] == '\t')) ++n;
  return static_cast<int>(n);
}

// The path is cut at its first blank and to 255 characters. unlink's 0 or -1 is returned, and
// strerror's text goes into the warning.
int rmfile(std::string_view path) {
  const ApiGuard api_guard;
  const std::string name = env_name(path, 255);
  const int rc = ::unlink(name.c_str());
  if (rc != 0) {
    const char* reason = std::strerror(errno);
    m3warn("RMFILE", 0, 0, reason && *reason ? reason : "Error unlinking file");
  }
  return rc;
}

void name2cstr(std::string_view field, char* buffer, int field_length, int buffer_size) {
  const ApiGuard api_guard;
  if (buffer_size <= 0) return;
  // Only the first field_length characters are used. The name then stops at its first blank and at
  // buffer_size-2 characters. Example: "OUTFILE   " with buffer_size 5 gives "OUT" and a NUL.
  const std::size_t flen = std::min<std::size_t>(field.size(), static_cast<std::size_t>(std::max(field_length, 0)));
  const std::string name = env_name(field.substr(0, flen), static_cast<std::size_t>(std::max(buffer_size - 2, 0)));
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
}

void fstr2cstr(std::string_view field, char* buffer, int field_length, int buffer_size) {
  const ApiGuard api_guard;
  if (buffer_size <= 0) return;
  std::size_t n = std::min<std::size_t>(field.size(), static_cast<std::size_t>(std::max(field_length, 0)));
  // Blanks are copied as they are, up to buffer_size-1 bytes, leaving room for the NUL.
  n = std::min<std::size_t>(n, static_cast<std::size_t>(buffer_size - 1));
  std::memcpy(buffer, field.data(), n);
  buffer[n] = '\0';
}

void cstr2fstr(const char* cstr, std::string& field, int field_length) {
  const ApiGuard api_guard;
  // A null cstr yields field_length blanks.
  field = pad(cstr ? std::string_view(cstr) : std::string_view(), static_cast<std::size_t>(std::max(field_length, 0)));
}

namespace {
// At the Foundation layer the reset puts logdev back to -1, so the next getefile() calls init3()
// again.
const lifecycle::Registration registration{
    {lifecycle::Layer::Foundation, [] { env_state() = EnvState{}; }}};
}  // namespace

}  // namespace vanta
