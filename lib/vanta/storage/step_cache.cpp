// The process's cache of steps read from files on disk.
#include "vanta/storage/internal/step_cache.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/log.hpp"

namespace vanta {
namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;
constexpr long DEFAULT_MIB = 512;
// What a piece costs beyond its values: its node, entry and allocations.
constexpr std::size_t PIECE_OVERHEAD = 160;

// VANTA_STEP_CACHE in MiB; the default when it is unset, empty or not a
// whole number of MiB.
std::size_t bound_from_environment() {
  const char* text = std::getenv("VANTA_STEP_CACHE");
  if (!text || !*text) return DEFAULT_MIB * MIB;
  char* end = nullptr;
  errno = 0;
  const long long mib = std::strtoll(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (errno != 0 || end == text || *end != '\0' || mib < 0 || mib > (1LL << 30)) {
    m3msg2("Bad value for environment variable VANTA_STEP_CACHE; using default " + std::to_string(DEFAULT_MIB) +
           " (MiB)");
    return DEFAULT_MIB * MIB;
  }
  return static_cast<std::size_t>(mib) * MIB;
}

// Never destroyed: files still open when the process ends are destroyed
// after the statics of this file, and drop their steps from the cache then.
StepCache& the_cache() {
  static StepCache* cache = new StepCache;
  return *cache;
}

void reset_cache() {
  the_cache().clear();
  the_cache() = StepCache();
}

const lifecycle::Registration registration{{lifecycle::Layer::Storage, reset_cache, nullptr}};

}  // namespace

std::size_t StepPiece::bytes() const {
  const std::size_t n = std::visit([](const auto& v) { return v.size() * sizeof(v[0]); }, values);
  return n + PIECE_OVERHEAD;
}

StepCache& step_cache() { return the_cache(); }

std::size_t StepCache::bound() {
  if (!bound_read_) {
    bound_ = bound_from_environment();
    bound_read_ = true;
  }
  return bound_;
}

void StepCache::set_bound(std::size_t bytes) {
  bound_ = bytes;
  bound_read_ = true;
  fit();
}

std::shared_ptr<const StepPiece> StepCache::find(const StepKey& key, const StepBox& box) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  auto use = [&](Lru::iterator node) {
    lru_.splice(lru_.begin(), lru_, node);
    return node->piece;
  };
  if (e.has_whole) return use(e.whole);
  for (auto w = e.windows.rbegin(); w != e.windows.rend(); ++w)
    if ((*w)->piece->box.contains(box)) return use(*w);
  return nullptr;
}

void StepCache::keep(const StepKey& key, std::shared_ptr<const StepPiece> piece, bool whole) {
  if (piece->bytes() > bound()) return;
  // The pieces the new one replaces: a whole step holds everything its
  // windows do; a step keeps its latest windows only.
  std::vector<Lru::iterator> replaced;
  long long counted = 0;
  if (const auto it = entries_.find(key); it != entries_.end()) {
    const Entry& e = it->second;
    counted = e.window_values;
    if (whole) {
      if (e.has_whole) replaced.push_back(e.whole);
      replaced.insert(replaced.end(), e.windows.begin(), e.windows.end());
    } else if (e.windows.size() >= MAX_WINDOWS) {
      replaced.push_back(e.windows.front());
    }
  }
  for (Lru::iterator node : replaced) drop(node);
  bytes_ += piece->bytes();
  const long long values = piece->box.values();
  lru_.push_front(Node{key, std::move(piece)});
  Entry& entry = entries_[key];
  if (whole) {
    entry.whole = lru_.begin();
    entry.has_whole = true;
    entry.window_values = counted;
  } else {
    entry.windows.push_back(lru_.begin());
    entry.window_values = counted + values;
  }
  fit();
}

long long StepCache::window_values(const StepKey& key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? 0 : it->second.window_values;
}

void StepCache::drop(Lru::iterator node) {
  const auto it = entries_.find(node->key);
  if (it != entries_.end()) {
    Entry& e = it->second;
    if (e.has_whole && e.whole == node) {
      e.has_whole = false;
      // A step dropped whole starts counting its windows again, so that a
      // cache too small for the steps in use falls back on windows instead
      // of reading whole steps over and over.
      e.window_values = 0;
    } else {
      e.windows.erase(std::remove(e.windows.begin(), e.windows.end(), node), e.windows.end());
    }
    if (!e.has_whole && e.windows.empty() && e.window_values == 0) entries_.erase(it);
  }
  bytes_ -= node->piece->bytes();
  lru_.erase(node);
}

void StepCache::fit() {
  const std::size_t limit = bound();
  while (bytes_ > limit && !lru_.empty()) drop(std::prev(lru_.end()));
}

void StepCache::drop_file(std::uint64_t file) {
  for (auto node = lru_.begin(); node != lru_.end();) {
    const auto next = std::next(node);
    if (node->key.file == file) drop(node);
    node = next;
  }
  std::erase_if(entries_, [&](const auto& e) { return e.first.file == file; });
}

void StepCache::drop_step(const StepKey& key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  std::vector<Lru::iterator> nodes = it->second.windows;
  if (it->second.has_whole) nodes.push_back(it->second.whole);
  for (Lru::iterator node : nodes) drop(node);
  entries_.erase(key);
}

void StepCache::clear() {
  lru_.clear();
  entries_.clear();
  bytes_ = 0;
}

}  // namespace vanta
