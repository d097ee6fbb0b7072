// Missing values, the widths of the description texts and the variable
// limit, shared by every part of the library.
#pragma once

#include <string_view>

namespace vanta {

// Missing values: integers, reals and 16-character names.
inline constexpr int NOVALUE3 = -9999;
inline constexpr float BADVALUE3 = -9.999E36f;
inline constexpr std::string_view QMARK3 = "????????????????";

// Variables per file: a limit of the file store that the start-up banner
// reports.
inline constexpr int MXVARS3 = 2048;

// Description lines and the execution id are 80 characters; a file
// description holds 60 such lines.
inline constexpr int DESCLEN3 = 80;
inline constexpr int MAXDESC3 = 60;

}  // namespace vanta
