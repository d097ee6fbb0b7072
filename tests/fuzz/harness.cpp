#include "harness.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/vanta.hpp"

namespace fuzz {

void start() {
  // VANTA_FUZZ_LOG keeps the log of the last input in a file of that name.
  const char* keep = std::getenv("VANTA_FUZZ_LOG");
  setenv("LOGFILE", keep && *keep ? keep : "/dev/null", 1);
}

void reset() {
  vanta::shut3();
  vanta::lifecycle::reset_all();
  // The log is opened anew by the next call: a kept log holds this input's.
  if (const char* keep = std::getenv("VANTA_FUZZ_LOG"); keep && *keep) std::remove(keep);
}

std::string scratch(std::string_view name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/vanta-fuzz-" + std::to_string(getpid()) + "-" +
         std::string(name);
}

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void write_file(const std::string& path, std::string_view text) {
  write_file(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string env_text(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace fuzz
