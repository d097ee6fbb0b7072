/*
 * Ends the whole process with the given status, running registered exit handlers.
 */
#include <cstdlib>

#include "trackprobe.hpp"

namespace trackprobe {

void quit(int status) { std::exit(status); }

}  // namespace trackprobe
