#include "vanta/foundation/internal/lifecycle.hpp"

#include <algorithm>
#include <vector>

namespace vanta::lifecycle {
namespace {

// Constructed on first use, so that registrations made during static
// initialisation of any source file find it in place.
std::vector<Hooks>& registry() {
  static std::vector<Hooks> hooks;
  return hooks;
}

std::vector<Hooks> by_layer(bool ascending) {
  std::vector<Hooks> hooks = registry();
  std::stable_sort(hooks.begin(), hooks.end(), [&](const Hooks& a, const Hooks& b) {
    return ascending ? a.layer < b.layer : a.layer > b.layer;
  });
  return hooks;
}

}  // namespace

Registration::Registration(const Hooks& hooks) { registry().push_back(hooks); }

void run_startup() {
  for (const Hooks& h : by_layer(true))
    if (h.startup) h.startup();
}

bool run_shutdown() {
  bool ok = true;
  for (const Hooks& h : by_layer(false))
    if (h.shutdown) ok = h.shutdown() && ok;
  return ok;
}

void reset_all() {
  for (const Hooks& h : by_layer(false))
    if (h.reset) h.reset();
}

}  // namespace vanta::lifecycle
