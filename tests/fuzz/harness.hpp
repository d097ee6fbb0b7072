// Shared pieces of the fuzz targets: a fresh library between inputs and
// scratch files for the inputs that must be read from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Thrown by the programs' quit() in place of ending the process.
struct Quit {
  int status;
};

// Once per process: the log goes to /dev/null (or, to look at one input,
// to the file that VANTA_FUZZ_LOG names, which then holds the log of the
// last input).
void start();

// Returns every process-wide state of the library to its start, closing
// open files first.
void reset();

// A file of this process's own under the temporary directory.
std::string scratch(std::string_view name);

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size);
void write_file(const std::string& path, std::string_view text);

// The input as text for an environment variable: up to the first NUL.
std::string env_text(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
