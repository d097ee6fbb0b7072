// trackprobe's sampler for a host process (probe.h).
#include "probe.h"

#include <exception>
#include <string>
#include <string_view>

#include "common/host_text.hpp"
#include "trackprobe.hpp"
#include "vanta/foundation/exit.hpp"

extern "C" int vanta_trackprobe_run(vanta_probe_sink table, vanta_probe_sink progress, void* context, char* message,
                                    size_t length) {
  trackprobe::Host host;
  host.table = [&](const char* bytes, std::size_t size) {
    if (table) table(bytes, size, context);
  };
  if (progress) host.progress = [&](std::string_view line) { progress(line.data(), line.size(), context); };
  int status = 0;
  bool store_open = true;
  std::string text;
  try {
    text = trackprobe::run(&host);
  } catch (const trackprobe::Stop& stop) {
    status = stop.status;
    text = stop.message;
  } catch (const vanta::ExitRequested& exit) {
    // The run ended through the exit routine, with the host's handler.
    status = exit.status();
    store_open = false;
    text = trackprobe::end_run_message().empty() ? exit.what() : trackprobe::end_run_message();
  } catch (const std::exception& e) {
    status = 2;
    text = e.what();
  } catch (...) {
    status = 2;
    text = "trackprobe: unknown failure";
  }
  try {
    if (status != 0) trackprobe::table().discard();
    trackprobe::release(store_open);
  } catch (...) {
    // The run's result stands; what could not be closed is closed at shutdown.
  }
  vanta::program::text_to_host(text, message, length);
  return status;
}
