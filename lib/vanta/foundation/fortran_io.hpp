// Text input and output in the forms the modelling programs exchange:
// free-format ("list-directed") reading of values across lines, and
// fixed-width number fields (Iw, Fw.d, Ew.d, Gw.d) that fill with asterisks
// when a value does not fit.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vanta {

// Where a value read free-format goes.  Strings take one value: a quoted text
// or the characters up to the next separator.
using ListTarget = std::variant<int*, float*, double*, std::string*>;

// The outcome of one free-format read.
struct ListResult {
  // 0: every target filled (or the record was ended early by a slash);
  // IOSTAT_END (-1): the input ended first -- `values_read` tells whether the
  // record had begun; positive: a value could not be read as its kind, or the
  // input could not be read.
  int status = 0;
  int values_read = 0;    // targets filled, null values included
  std::string bad_text;   // the value text that could not be converted
  long first_line = 0;    // line of the unit on which the record's first value began (0: none found)
  long line = 0;          // line of the unit on which the read ended
  bool ok() const { return status == 0; }  // every target filled
  // A value that could not be read as its kind (not an input failure).
  bool conversion_error() const { return status > 0 && !bad_text.empty(); }
};

// Reads one record of values from a unit: blanks, tabs, commas and line ends
// separate values, a record may run over several lines, two commas in a row
// give a null value (the target keeps its value), r*v repeats v r times, a
// slash ends the record early.  The rest of the last line read is discarded.
// A quoted value is a text: where a number is expected it is a conversion
// error, and it is never looked for beyond its own line then.  A text target
// takes a quoted text over line ends; the input ending inside it is a
// conversion error too (its text is the quote and the rest of its first line),
// never the end of the input.
ListResult read_list(int unit, std::span<const ListTarget> targets);
// The same, with the targets listed in the call: read_list(unit, {&a, &b}).
ListResult read_list(int unit, std::initializer_list<ListTarget> targets);

// The same rules applied to one line of text.
ListResult read_list(std::string_view text, std::span<const ListTarget> targets);
// The same, with the targets listed in the call.
ListResult read_list(std::string_view text, std::initializer_list<ListTarget> targets);

// Fixed-width fields.  Each result is exactly `w` characters; a value that
// does not fit gives `w` asterisks.
std::string fmt_i(long long value, int w, int min_digits = 0);   // Iw, Iw.m
std::string fmt_f(double value, int w, int d);                   // Fw.d
std::string fmt_e(double value, int w, int d);                   // Ew.d: 0.ddddE+xx
std::string fmt_g(double value, int w, int d);                   // Gw.d
std::string fmt_a(std::string_view text, int w);                 // Aw: right-aligned

// The same fields written into a caller's buffer, for programs that write
// large tables: each writes exactly max(w, 0) characters at `out` and
// returns the position after them.  Nothing is allocated; the digits are
// printf's (correctly rounded from the binary value, exact ties to even).
char* put_i(char* out, long long value, int w, int min_digits = 0);  // Iw, Iw.m
char* put_f(char* out, double value, int w, int d);                 // Fw.d
char* put_e(char* out, double value, int w, int d);                 // Ew.d

// A free-format ("list-directed") output line: one leading blank, then the
// items separated by blanks; numbers in their shortest natural form.
class ListLine {
 public:
  // Adds a text item as it stands.
  ListLine& operator<<(std::string_view text);
  ListLine& operator<<(const char* text) { return *this << std::string_view(text); }  // a text item
  ListLine& operator<<(const std::string& text) { return *this << std::string_view(text); }  // a text item
  ListLine& operator<<(int value);        // an integer item
  ListLine& operator<<(long long value);  // an integer item
  ListLine& operator<<(float value);      // a real item in its shortest form
  ListLine& operator<<(double value);     // a real item in its shortest form
  const std::string& str() const { return line_; }  // the line so far
  // Empties the line for reuse (its room is kept).
  ListLine& clear() {
    line_.clear();
    return *this;
  }

 private:
  void item(std::string_view text);
  std::string line_;
};

// Shortest text that reads back as the same value ("12.5", "2.0", "1e-07").
std::string shortest(float value);
std::string shortest(double value);  // the same for a double

}  // namespace vanta
