// Fixed-width text: the library's names and descriptions are blank-padded
// fields (names 16 characters, description lines 80).  These helpers are the
// one place where fields are padded, cut, trimmed and compared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vanta {

// The text without its trailing blanks.  Leading blanks stay.
std::string_view trim(std::string_view text);

// Length of the text without its trailing blanks (0 for an all-blank text).
std::size_t trimmed_length(std::string_view text);

// Position (1-based) of the last non-blank character; 1 for an all-blank text.
int trimlen(std::string_view text);

// The text cut or blank-padded to exactly `width` characters.
std::string pad(std::string_view text, std::size_t width);

// Overwrite `field` with `text`, cut or blank-padded to the field's width.
void assign_field(std::string& field, std::string_view text);

// Exact, case-sensitive comparison in which the shorter text is taken as
// blank-padded to the longer one.
bool same_text(std::string_view a, std::string_view b);

// True when the text holds nothing but blanks (or is empty).
bool is_blank(std::string_view text);

// The text with letters a-z turned to A-Z.
std::string upper(std::string_view text);

// Integer `value` right-aligned in `width` columns (no overflow handling:
// wider values take the room they need, as printf does).
std::string right(long long value, int width);

// Integer with at least `digits` digits (leading zeros), right-aligned in
// `width` columns; a minus sign precedes the zeros.
std::string right_zero(long long value, int width, int digits);

// The text with every control byte (below 0x20 but the tab, and 0x7F)
// shown as \xHH, so that a message line is whole and readable whatever
// bytes the offending text held.
std::string printable(std::string_view text);

// The text between double-quote characters, as messages show names and
// offending input (made printable).
std::string quoted(std::string_view text);

// printf-style formatting into a std::string of any length.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vanta
