// The calendar's stepping routines.
#include <benchmark/benchmark.h>

#include "vanta/foundation/calendar.hpp"

namespace {

// One hour forward, crossing days and years as the steps add up.
void BM_nextime(benchmark::State& state) {
  int date = 2015001, time = 0;
  for (auto _ : state) {
    vanta::nextime(date, time, 10000);
    if (date > 2030000) date = 2015001;
    benchmark::DoNotOptimize(date);
    benchmark::DoNotOptimize(time);
  }
}
BENCHMARK(BM_nextime);

// Seconds between two date-times a varying number of days apart.
void BM_secsdiff(benchmark::State& state) {
  int zdate = 2015001;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vanta::secsdiff(2014350, 123000, zdate, 54500));
    zdate = zdate >= 2015365 ? 2015001 : zdate + 1;
  }
}
BENCHMARK(BM_secsdiff);

}  // namespace
