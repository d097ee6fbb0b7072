// vanta desc: the description of a file opened read-only.
#include <string>

#include "cli.hpp"

namespace vanta::cli {

int run_desc(std::span<const std::string_view> args) {
  if (wants_help(args)) {
    std::fputs(DESC_USAGE, out());
    return 0;
  }
  throw UsageError("desc: not available in this build");
}

}  // namespace vanta::cli
