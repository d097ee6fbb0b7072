// vanta: dispatch to the subcommands.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "vanta/version.hpp"

namespace {

using vanta::cli::UsageError;

// The library writes its log (and its few last-words messages) to standard
// output when LOGFILE is not set.  Results must stay alone on standard
// output, so the tool keeps the original standard output for itself and
// points the process's standard output at standard error.
bool separate_results_from_log() {
  std::fflush(stdout);
  const int results = ::dup(STDOUT_FILENO);
  if (results < 0) return false;
  std::FILE* stream = ::fdopen(results, "w");
  if (!stream || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return false;
  vanta::cli::set_out(stream);
  return true;
}

int dispatch(const std::vector<std::string_view>& argv) {
  if (argv.empty()) throw UsageError("missing subcommand (try vanta --help)");
  const std::string_view command = argv.front();
  const std::span<const std::string_view> rest(argv.data() + 1, argv.size() - 1);
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(vanta::cli::MAIN_USAGE, vanta::cli::out());
    return 0;
  }
  if (command == "--version") {
    std::fprintf(vanta::cli::out(), "vanta (vanta) %s\n", vanta::package_version);
    return 0;
  }
  if (command == "date") return vanta::cli::run_date(rest);
  if (command == "proj") return vanta::cli::run_proj(rest);
  if (command == "grid") return vanta::cli::run_grid(rest);
  if (command == "desc") return vanta::cli::run_desc(rest);
  if (command == "pairs") return vanta::cli::run_pairs(rest);
  throw UsageError("unknown subcommand \"" + std::string(command) + "\" (try vanta --help)");
}

}  // namespace

int main(int argc, char** argv) {
  if (!separate_results_from_log()) {
    std::fprintf(stderr, "vanta: cannot set up standard output\n");
    return 2;
  }
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  int status = 0;
  try {
    status = dispatch(args);
  } catch (const UsageError& e) {
    std::fflush(vanta::cli::out());
    std::fprintf(stderr, "vanta: %s\n", e.what());
    status = 2;
  }
  std::fflush(stdout);
  if (std::fflush(vanta::cli::out()) != 0) {
    std::fprintf(stderr, "vanta: error writing the results\n");
    return 2;
  }
  return status;
}
