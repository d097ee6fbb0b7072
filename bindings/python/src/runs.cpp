// The programs' work in this process: trackprobe's sampler and vanta
// pairs, through their entries for a host (probe.h, pairs.h).
#include <string>
#include <vector>

#include "apps/trackprobe/probe.h"
#include "apps/vanta/pairs.h"
#include "module.hpp"

namespace vanta_python {
namespace {

// What a run hands back: its bytes, and the progress lines when wanted.
struct Collected {
  // Every chunk the run writes is appended here, in the order the run writes it.
  std::string bytes;
  // One entry per progress line; it stays empty when no line callback is passed.
  std::vector<std::string> lines;
};

// The context must point to a Collected; both runs below pass &c.
void collect_bytes(const char* text, size_t length, void* context) {
  static_cast<Collected*>(context)->bytes.append(text, length);
}

void collect_line(const char* text, size_t length, void* context) {
  static_cast<Collected*>(context)->lines.emplace_back(text, length);
}

}  // namespace

void bind_runs(py::module_& m) {
  m.def(
      "trackprobe",
      [](bool progress) {
        Collected c;
        std::string message(4096, '\0');
        // The run gets a 4096-byte zeroed buffer for its summary or message, and the callbacks run
        // here without the GIL, only gathering std::strings.
        const int status = unlocked([&] {
          return vanta_trackprobe_run(collect_bytes, progress ? collect_line : nullptr, &c, message.data(),
                                      message.size());
        });
        // The text ends at the first NUL the run leaves in the zeroed buffer.
        message.resize(message.find('\0'));
        py::list lines;
        // Lines become Python strs only after unlocked returns and the GIL is held again.
        for (const std::string& line : c.lines) lines.append(text(line));
        return py::make_tuple(status, text(message), py::bytes(c.bytes), lines);
      },
      py::arg("progress") = false,
      "Runs trackprobe with its settings from the environment: (status, summary or message, table, progress lines).");
  m.def(
      "pairs",
      [](const std::vector<std::string>& args) {
        // The pointers borrow the storage of args, which outlives the call.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        Collected c;
        std::string message(4096, '\0');
        const int status = unlocked([&] {
          return vanta_pairs_run(static_cast<int>(argv.size()), argv.data(), collect_bytes, &c, message.data(),
                                 message.size());
        });
        message.resize(message.find('\0'));
        return py::make_tuple(status, text(message), py::bytes(c.bytes));
      },
      "Runs vanta pairs with the arguments after its name: (status, message, output).");
}

}  // namespace vanta_python
