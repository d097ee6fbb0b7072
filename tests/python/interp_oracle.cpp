// The C++ routines' answer for the Python tests: interp3 of a variable at
// each date and time given, every layer, as raw values into the file OUT
// (float32, or float64 for a double variable).
//   interp_oracle OUT NAME VAR SIZE DOUBLE JDATE:JTIME...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vanta/vanta.hpp"

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: interp_oracle OUT NAME VAR SIZE DOUBLE JDATE:JTIME...\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 2;
  const int size = std::atoi(argv[4]);
  const bool dble = std::atoi(argv[5]) != 0;
  std::vector<double> buffer(static_cast<std::size_t>(size));
  for (int i = 6; i < argc; ++i) {
    int jdate = 0, jtime = 0;
    if (std::sscanf(argv[i], "%d:%d", &jdate, &jtime) != 2) return 2;
    if (!vanta::interp3(argv[2], argv[3], "ORACLE", jdate, jtime, size, buffer.data())) return 1;
    std::fwrite(buffer.data(), dble ? 8 : 4, static_cast<std::size_t>(size), out);
  }
  return std::fclose(out) == 0 ? 0 : 2;
}
