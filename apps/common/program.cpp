/*
 * Handles --help, -h and --version, refuses any other argument, and returns the status to end
 * with; a run that writes only to standard output fails with 2 when flushing it reports an error.
 */
#include "common/program.hpp"

#include <cstdio>
#include <cstring>

#include "vanta/version.hpp"

namespace vanta::program {
namespace {

// Exit status of a run that only writes to standard output.
int written_out() { return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2; }

}  // namespace

int handle_arguments(int argc, char** argv, const char* name, const char* usage) {
  // Only argv[1] is examined.
  if (argc <= 1) return -1;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(usage, stdout);
    return written_out();
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (vanta) %s\n", name, vanta::package_version);
    return written_out();
  }
  std::fprintf(stderr, "%s: unknown argument \"%s\" (try --help)\n", name, argv[1]);
  return 2;
}

bool standard_output_written(const char* name) {
  if (written_out() == 0) return true;
  std::fprintf(stderr, "%s: cannot write standard output\n", name);
  return false;
}

}  // namespace vanta::program
