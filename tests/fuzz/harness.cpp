#include "harness.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "vanta/store/ncio.hpp"
#include "vanta/vanta.hpp"

namespace fuzz {

void start() { setenv("LOGFILE", "/dev/null", 1); }

void reset_foundation() {
  vanta::detail::reset_library_state();
  vanta::detail::reset_env_state();
}

void reset() {
  using namespace vanta;
  shut3();
  reset_foundation();
  reset_open_file_table();
  detail::reset_write_state();
  reset_buffer_table();
  reset_dictionary_cache();
  detail::reset_binary_files();
  // FDESC3 and FATTS3 are left as they are: every opening fills them, and
  // clearing their hundreds of texts would cost most of a run.
  detail::reset_griddesc_state();
  detail::reset_sphere_state();
  detail::reset_engine_state();
  detail::reset_projection_families();
  detail::reset_create_state();
  detail::reset_check_state();
  nc::clear_failures();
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
