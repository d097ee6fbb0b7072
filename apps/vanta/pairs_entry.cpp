// vanta pairs for a host process (pairs.h): the results are written to a
// stream in memory and handed to the host's sink.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "common/host_text.hpp"
#include "pairs.h"
#include "pairs.hpp"

namespace {

// A stream in memory, freed with its holder.
struct MemoryStream {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* stream = ::open_memstream(&data, &size);
  ~MemoryStream() {
    if (stream) std::fclose(stream);
    std::free(data);
  }
};

}  // namespace

extern "C" int vanta_pairs_run(int argc, const char* const* argv, vanta_pairs_sink out, void* context, char* message,
                               size_t length) {
  int status = 2;
  std::string text;
  try {
    std::vector<std::string_view> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    MemoryStream results;
    if (!results.stream) throw std::runtime_error("pairs: no memory for the results");
    status = vanta::cli::pairs::run(args, results.stream);
    if (std::fflush(results.stream) != 0) throw std::runtime_error("pairs: no memory for the results");
    if (out && results.size > 0) out(results.data, results.size, context);
  } catch (const std::exception& e) {  // a UsageError: the tool's message
    status = 2;
    text = e.what();
  } catch (...) {
    status = 2;
    text = "pairs: unknown failure";
  }
  vanta::program::text_to_host(text, message, length);
  return status;
}
