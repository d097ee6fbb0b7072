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
bool envyn(std::string_view name, std::string_view description, bool defaultval, int& status);
int envint(std::string_view name, std::string_view description, int defaultval, int& status);
float envreal(std::string_view name, std::string_view description, float defaultval, int& status);
double envdble(std::string_view name, std::string_view description, double defaultval, int& status);
// `value` keeps its width (its size on entry); the result is cut or padded to it.
void envstr(std::string_view name, std::string_view description, std::string_view defaultval,
            std::string& value, int& status);

// String-level readers (NUL-terminated texts, values by value).
bool envync(const char* name, const char* description, bool defaultval, int* status);
int envintc(const char* name, const char* description, int defaultval, int* status);
float envrealc(const char* name, const char* description, float defaultval, int* status);
double envdblec(const char* name, const char* description, double defaultval, int* status);
void envstrc(const char* name, const char* description, const char* defaultval, char* value,
             int* status, int width);

// The value of the variable `lname` blank-padded/cut to the width of `value`
// (its size on entry); the name itself when the variable is not set.
void nameval(std::string_view lname, std::string& value);

bool setenvvar(std::string_view name, std::string_view value);

// Opens the file named by the logical name on a free unit; -1 on failure.
int getefile(std::string_view lname, bool rdonly, bool fmted, std::string_view caller);

// Splits the comma-separated list held in variable `name` (an optional
// leading "LIST:" is skipped) into at most `nmax` entries of `width`
// characters.
bool strlist(std::string_view name, std::string_view description, int nmax, int& count,
             std::span<std::string> list, int width = 16);

double str2dble(std::string_view text);

int index1(std::string_view name, int n, std::span<const std::string> list);
int indexint1(int key, int n, std::span<const int> list);
void upcase(std::string& text);
int lblank(std::string_view text);
int rmfile(std::string_view path);

// Field <-> NUL-terminated string copies.
void name2cstr(std::string_view field, char* buffer, int field_length, int buffer_size);
void fstr2cstr(std::string_view field, char* buffer, int field_length, int buffer_size);
void cstr2fstr(const char* cstr, std::string& field, int field_length);

// The name as the system sees it: the field up to its first white space.
std::string env_name(std::string_view field, std::size_t max_length = 9998);


}  // namespace vanta
