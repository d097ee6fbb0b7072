// format_sweep N [FIRST]: compares vanta's fixed-width fields with printf's
// over N values of the deterministic sweep (from value FIRST), prints the
// number of values and fields compared, the differences (the first few
// described) and the time per field of each side; exits 1 on a difference.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/format_oracle.hpp"

namespace oracle = vanta::test::oracle;

namespace {

// Time per field of one side over values [first, first + count).
template <class Format>
double ns_per_field(std::uint64_t first, std::uint64_t count, Format format) {
  std::size_t sink = 0, fields = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (std::uint64_t i = first; i < first + count; ++i) {
    const double v = oracle::value(i);
    for (const oracle::Field& f : oracle::fields()) {
      if (f.kind == 'I' && !(std::fabs(v) < 9e18)) continue;
      sink += format(f, v).size();
      ++fields;
    }
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
  if (sink == 0) std::printf("(nothing formatted)\n");
  return fields ? ns / static_cast<double>(fields) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: format_sweep N [FIRST]\n");
    return 2;
  }
  const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  std::string report;
  const long differences = oracle::sweep(first, count, report);
  std::printf("values %llu, fields per value %zu, differences %ld\n", static_cast<unsigned long long>(count),
              oracle::fields().size(), differences);
  std::fputs(report.c_str(), stdout);
  const std::uint64_t timed = count < 1000000 ? count : 1000000;
  const double printf_ns = ns_per_field(first, timed, oracle::printf_field);
  const double vanta_ns = ns_per_field(first, timed, oracle::vanta_field);
  std::printf("per field: printf %.1f ns, vanta %.1f ns (%.2fx)\n", printf_ns, vanta_ns,
              vanta_ns > 0 ? printf_ns / vanta_ns : 0.0);
  return differences == 0 ? 0 : 1;
}
