// Start-up, shutdown and reset of the library's process-wide state.
//
// Every piece of process-wide state registers here once, from the source
// file that owns it, with a static Registration: how it returns to its
// process-start values, and optionally what it does when a run starts
// (init3) and when the run ends (m3exit).  The foundation calls the hooks
// without knowing what lies above it.
#pragma once

namespace vanta::lifecycle {

// Where a piece of state sits: start-up hooks run from the lowest layer up,
// resets from the highest layer down.
enum class Layer { Foundation = 0, Core = 1, Storage = 2, Store = 3, Geo = 4 };

struct Hooks {
  Layer layer = Layer::Foundation;
  void (*reset)() = nullptr;     // back to process-start values
  void (*startup)() = nullptr;   // init3(), after the run's date and time are known
  bool (*shutdown)() = nullptr;  // m3exit(), before its closing paragraph; false on failure
};

class Registration {
 public:
  explicit Registration(const Hooks& hooks);
};

// init3(): every start-up hook, lowest layer first.
void run_startup();

// m3exit(): every shutdown hook, highest layer first; true when all succeeded.
bool run_shutdown();

// Returns every registered piece of state to its process-start values,
// highest layer first.  For programs that run many cases in one process.
void reset_all();

}  // namespace vanta::lifecycle
