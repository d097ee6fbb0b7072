// Settings from the process environment, logical names (environment
// variables whose values are paths), plain files opened by logical name, and
// the small text routines the rest of the library shares.
//
// Status codes of the readers: 0 the value was used; 1 set but unreadable
// (default used, warning logged); -1 set but empty; -2 not set.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vanta {

// Field-level readers: `name` and `description` are blank-padded texts.

// A yes/no setting: a value beginning with Y or T (either case, an optional
// leading dot) is true, N or F false.
bool envyn(std::string_view name, std::string_view description, bool defaultval, int& status);
// An integer setting.
int envint(std::string_view name, std::string_view description, int defaultval, int& status);
// A real setting.
float envreal(std::string_view name, std::string_view description, float defaultval, int& status);
// A double-precision setting.
double envdble(std::string_view name, std::string_view description, double defaultval, int& status);
// A text setting; `value` keeps its width (its size on entry); the result is
// cut or padded to it.
void envstr(std::string_view name, std::string_view description, std::string_view defaultval,
            std::string& value, int& status);

// String-level readers (NUL-terminated texts, values by value).

// A yes/no setting, as envyn().
bool envync(const char* name, const char* description, bool defaultval, int* status);
// An integer setting, as envint().
int envintc(const char* name, const char* description, int defaultval, int* status);
// A real setting, as envreal().
float envrealc(const char* name, const char* description, float defaultval, int* status);
// A double-precision setting, as envdble().
double envdblec(const char* name, const char* description, double defaultval, int* status);
// A text setting into `value`, a buffer of `width` characters.
void envstrc(const char* name, const char* description, const char* defaultval, char* value,
             int* status, int width);

// The value of the variable `lname` blank-padded/cut to the width of `value`
// (its size on entry); the name itself when the variable is not set.
void nameval(std::string_view lname, std::string& value);

// Sets the environment variable `name` to `value` (both trimmed); false
// when the system refuses.
bool setenvvar(std::string_view name, std::string_view value);

// Opens the file named by the logical name on a free unit; -1 on failure.
int getefile(std::string_view lname, bool rdonly, bool fmted, std::string_view caller);

// Splits the comma-separated list held in variable `name` (an optional
// leading "LIST:" is skipped) into at most `nmax` entries of `width`
// characters.
bool strlist(std::string_view name, std::string_view description, int nmax, int& count,
             std::span<std::string> list, int width = 16);

// The number in the text (leading and trailing blanks ignored); BADVALUE3,
// with a warning, when the text is no number.
double str2dble(std::string_view text);

// Position (1..n) of the first of the `n` list entries equal to `name`
// (trailing blanks ignored); 0 when there is none.
int index1(std::string_view name, int n, std::span<const std::string> list);
// Position (1..n) of the first of the `n` list entries equal to `key`; 0
// when there is none.
int indexint1(int key, int n, std::span<const int> list);
// Turns the letters a-z of the whole field into A-Z.
void upcase(std::string& text);
// Number of leading blanks and tabs (the length of an all-blank text).
int lblank(std::string_view text);
// Removes the file whose path is the field up to its first white space: 0,
// or -1 (with a warning) when the system refuses.
int rmfile(std::string_view path);

// Field <-> NUL-terminated string copies.

// The field up to its first white space, at most buffer_size - 2 characters.
void name2cstr(std::string_view field, char* buffer, int field_length, int buffer_size);
// The whole field, blanks included, at most buffer_size - 1 characters.
void fstr2cstr(std::string_view field, char* buffer, int field_length, int buffer_size);
// The string up to its terminator, blank-padded to `field_length`.
void cstr2fstr(const char* cstr, std::string& field, int field_length);

// The name as the system sees it: the field up to its first white space.
std::string env_name(std::string_view field, std::size_t max_length = 9998);


}  // namespace vanta
