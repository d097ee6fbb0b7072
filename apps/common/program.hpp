// What the two batch programs share as processes: their few command-line
// arguments and the check that their standard output was written.
#pragma once

namespace vanta::program {

// The arguments of a program whose settings come from elsewhere: --help or
// -h prints `usage`, --version the package version, anything else is
// refused on standard error.  The exit status when the program is to end
// now (2 when standard output could not be written or the argument is
// unknown), or -1 when there are no arguments and the run goes on.
int handle_arguments(int argc, char** argv, const char* name, const char* usage);

// True when everything written to standard output reached it; otherwise
// false after one line on standard error: "NAME: cannot write standard
// output".
bool standard_output_written(const char* name);

}  // namespace vanta::program
