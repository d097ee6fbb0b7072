/*
 * Ends the process with `status` through std::exit, so atexit handlers run.
 */
#include <cstdlib>

#include "firegrid.hpp"

namespace firegrid {

void quit(int status) { std::exit(status); }

}  // namespace firegrid
