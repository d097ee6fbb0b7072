// Model-versus-observation statistics over n pairs (O observed, M modelled,
// Obar and Mbar their means):
//
//   MB   mean bias             sum(M - O) / n
//   NMB  normalised mean bias  sum(M - O) / sum(O) * 100            (%)
//   NME  normalised mean error sum|M - O| / sum(O) * 100            (%)
//   RMSE                       sqrt(sum (M - O)^2 / n)
//   r    Pearson correlation   sum (O - Obar)(M - Mbar) /
//                              sqrt(sum (O - Obar)^2 * sum (M - Mbar)^2)
//   d    index of agreement    1 - sum (M - O)^2 / sum (|M - Obar| + |O - Obar|)^2
//   in-block share             pairs whose O lies in the min-max range of its
//                              block's model values, * 100 / n       (%)
//
// Undefined cases give NaN (written n/a): every statistic when n is 0;
// NMB and NME when sum(O) is 0; r when O or M does not vary (n of 1
// included); d when every M and O equals Obar.
//
// Two passes: the means first, then every sum over deviations from them;
// each sum is compensated (Neumaier), so a million pairs lose no more than
// a few units in the last place.
#include <algorithm>
#include <cmath>

#include "pairs.hpp"

namespace vanta::cli::pairs {

namespace {

class Sum {
 public:
  void add(double x) {
    const double t = sum_ + x;
    carry_ += std::fabs(sum_) >= std::fabs(x) ? (sum_ - t) + x : (x - t) + sum_;
    sum_ = t;
  }
  double value() const { return sum_ + carry_; }

 private:
  double sum_ = 0, carry_ = 0;
};

}  // namespace

Stats evaluate(std::span<const Pair> pairs) {
  const double nan = std::nan("");
  Stats s{static_cast<long>(pairs.size()), nan, nan, nan, nan, nan, nan, nan, nan, nan};
  if (pairs.empty()) return s;
  const double n = static_cast<double>(pairs.size());

  Sum obs, model;
  for (const Pair& p : pairs) {
    obs.add(p.obs);
    model.add(p.model);
  }
  const double sum_obs = obs.value();
  s.mean_obs = sum_obs / n;
  s.mean_model = model.value() / n;

  Sum diff, abs_diff, sq_diff, var_obs, var_model, cov, potential;
  long inside = 0;
  for (const Pair& p : pairs) {
    const double d = p.model - p.obs, o = p.obs - s.mean_obs, m = p.model - s.mean_model;
    diff.add(d);
    abs_diff.add(std::fabs(d));
    sq_diff.add(d * d);
    var_obs.add(o * o);
    var_model.add(m * m);
    cov.add(o * m);
    const double pe = std::fabs(p.model - s.mean_obs) + std::fabs(o);
    potential.add(pe * pe);
    if (p.in_block) ++inside;
  }
  s.mb = diff.value() / n;
  if (sum_obs != 0) {
    s.nmb = diff.value() / sum_obs * 100.0;
    s.nme = abs_diff.value() / sum_obs * 100.0;
  }
  s.rmse = std::sqrt(sq_diff.value() / n);
  if (var_obs.value() > 0 && var_model.value() > 0)
    s.r = std::clamp(cov.value() / (std::sqrt(var_obs.value()) * std::sqrt(var_model.value())), -1.0, 1.0);
  if (potential.value() > 0) s.ioa = 1.0 - sq_diff.value() / potential.value();
  s.in_block = static_cast<double>(inside) * 100.0 / n;
  return s;
}

}  // namespace vanta::cli::pairs
