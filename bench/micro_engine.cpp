// The projection engine per point, forward and inverse, through gtpz0 and
// through a Transform, beside the reference library's proj_trans for the
// same conversion on the same spheroid (GRS 1980).  Each benchmark cycles through a small set of
// points so that no answer is reused.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "vanta/foundation/log.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/transform.hpp"

namespace {

// Factor from degrees to radians; the reference library's proj_trans takes geographic input in
// radians.
constexpr double DEG = 0.017453292519943295;
// Spheroid code passed to gtpz0 and to every Transform, so all sides convert on the same spheroid.
constexpr int GRS80 = 8;

// Keeps only the whole degrees, times one million: 33 gives 33000000.0, and -97.5 would give
// -97000000.0, because trunc drops the fraction.
double packed(double degrees) { return std::trunc(degrees) * 1000000.0; }

// One test conversion: the engine's system code and parameters, beside a reference definition
// string for the same projection.
struct Conversion {
  int sys;
  vanta::EngineParams params;
  const char* definition;  // the same projection for the reference library
  double lon0, lat0;       // centre of the sample points
};

// Any value of which other than 0 or 1 gives the polar case. The parameter slots match the
// definition on the same case: 33 and 45 in slots 2 and 3 go with lat_1 and lat_2, and 0.9996 in
// slot 2 goes with k_0.
Conversion conversion(int which) {
  vanta::EngineParams p{};
  switch (which) {
    case 0:  // Lambert conformal conic
      p[2] = packed(33);
      p[3] = packed(45);
      p[4] = packed(-97);
      p[5] = packed(40);
      return {4, p, "+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40 +ellps=GRS80", -97, 40};
    case 1:  // transverse Mercator
      p[2] = 0.9996;
      p[4] = packed(-93);
      return {9, p, "+proj=tmerc +approx +k_0=0.9996 +lon_0=-93 +lat_0=0 +ellps=GRS80", -93, 40};
    default:  // polar stereographic, true scale at 60N
      p[4] = packed(-98);
      p[5] = packed(60);
      return {6, p, "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-98 +ellps=GRS80", -98, 60};
  }
}

// Indexed by which, for the benchmark names.
const char* const NAMES[] = {"lambert", "tmerc", "polar"};

// 64 points on a diagonal around the centre; for lambert, longitude runs from -105 to -89.25 and
// latitude from 34 to 45.97.
std::vector<std::array<double, 2>> sample_points(const Conversion& c) {
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < 64; ++i)
    points.push_back({c.lon0 - 8.0 + 0.25 * i, c.lat0 - 6.0 + 0.19 * i});
  return points;
}

// Geographic degrees to projection metres, and back.
vanta::EnginePoint forward(const Conversion& c, const std::array<double, 2>& ll, int& status) {
  // Input system 0 with empty parameters, output c.sys with c.params; inverse swaps these two
  // groups. status is written through the reference.
  vanta::EnginePoint out{0, 0};
  vanta::gtpz0({ll[0], ll[1]}, 0, 0, vanta::EngineParams{}, 4, GRS80, 0, 1, 6, 6, out, c.sys, 66, c.params, 2,
               0, 0, "", "", 0, status);
  return out;
}
vanta::EnginePoint inverse(const Conversion& c, const vanta::EnginePoint& xy, int& status) {
  vanta::EnginePoint out{0, 0};
  vanta::gtpz0(xy, c.sys, 66, c.params, 2, GRS80, 0, 1, 6, 6, out, 0, 0, vanta::EngineParams{}, 4, 0, 0, "", "",
               0, status);
  return out;
}

// The projected points are made by forward once, before timing, so the inverse side runs on the
// engine's own output. status is checked only after the timed loop.
void BM_engine(benchmark::State& state, int which, bool fwd) {
  vanta::init3();
  const Conversion c = conversion(which);
  const auto lls = sample_points(c);
  std::vector<vanta::EnginePoint> xys;
  int status = 0;
  for (const auto& ll : lls) xys.push_back(forward(c, ll, status));
  std::size_t i = 0;
  for (auto _ : state) {
    const vanta::EnginePoint r = fwd ? forward(c, lls[i], status) : inverse(c, xys[i], status);
    benchmark::DoNotOptimize(r);
    // Wraps after the 64th point, so the loop cycles through the same set.
    i = (i + 1) % lls.size();
  }
  if (status != 0) state.SkipWithError("engine status not 0");
}

// t runs in the direction being timed. to_projection is always forward, to make projected inputs
// for the inverse case. Each iteration's status is OR-ed in, so any nonzero status marks the run.
void BM_transform(benchmark::State& state, int which, bool fwd) {
  const Conversion c = conversion(which);
  const vanta::EngineParams geo{};
  const vanta::Transform t = fwd ? vanta::Transform(0, 0, geo, c.sys, 66, c.params, GRS80)
                                 : vanta::Transform(c.sys, 66, c.params, 0, 0, geo, GRS80);
  const vanta::Transform to_projection(0, 0, geo, c.sys, 66, c.params, GRS80);
  const auto lls = sample_points(c);
  std::vector<std::array<double, 2>> inputs;
  for (const auto& ll : lls) {
    const vanta::TransformedPoint xy = to_projection.forward(ll[0], ll[1]);
    inputs.push_back(fwd ? ll : std::array<double, 2>{xy.x, xy.y});
  }
  int status = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const vanta::TransformedPoint r = t.forward(inputs[i][0], inputs[i][1]);
    benchmark::DoNotOptimize(r);
    status |= r.status;
    i = (i + 1) % inputs.size();
  }
  if (status != 0) state.SkipWithError("transform status not 0");
}

// Uses its own context; if the definition is refused, the context is destroyed before returning.
// The inverse inputs are the library's own forward results.
void BM_proj(benchmark::State& state, int which, bool fwd) {
  const Conversion c = conversion(which);
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, c.definition);
  if (!pj) {
    state.SkipWithError("reference projection refused");
    proj_context_destroy(ctx);
    return;
  }
  const auto lls = sample_points(c);
  std::vector<PJ_COORD> geo, xy;
  for (const auto& ll : lls) {
    geo.push_back(proj_coord(ll[0] * DEG, ll[1] * DEG, 0, 0));
    xy.push_back(proj_trans(pj, PJ_FWD, geo.back()));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const PJ_COORD r = fwd ? proj_trans(pj, PJ_FWD, geo[i]) : proj_trans(pj, PJ_INV, xy[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % lls.size();
  }
  proj_destroy(pj);
  proj_context_destroy(ctx);
}

// Runs once at static initialisation and registers 3 × 2 × 3 = 18 benchmarks with names such as
// "BM_engine/lambert/forward".
const bool registered = [] {
  for (int which = 0; which < 3; ++which) {
    for (bool fwd : {true, false}) {
      std::string suffix(NAMES[which]);
      suffix.append(fwd ? "/forward" : "/inverse");
      const std::string engine = std::string("BM_engine/").append(suffix);
      const std::string transform = std::string("BM_transform/").append(suffix);
      const std::string proj = std::string("BM_proj/").append(suffix);
      benchmark::RegisterBenchmark(engine.c_str(), BM_engine, which, fwd);
      benchmark::RegisterBenchmark(transform.c_str(), BM_transform, which, fwd);
      benchmark::RegisterBenchmark(proj.c_str(), BM_proj, which, fwd);
    }
  }
  return true;
}();

}  // namespace
