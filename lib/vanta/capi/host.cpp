// What a host needs beside the routines: the reason of the last failure
// and the log's lines in its own hands.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "vanta/capi/internal/boundary.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/vanta.h"

namespace {

struct CSink {
  vanta_log_sink sink = nullptr;
  void* context = nullptr;
};
CSink c_sink;

void call_c_sink(std::string_view line, void* context) {
  const CSink& s = *static_cast<const CSink*>(context);
  s.sink(line.data(), line.size(), s.context);
}

}  // namespace

extern "C" {

size_t vanta_last_error(char* buffer, size_t length) {
  try {
    const std::string text = vanta::recent_messages();
    if (buffer && length > 0) {
      const size_t n = std::min(length - 1, text.size());
      std::memcpy(buffer, text.data(), n);
      buffer[n] = '\0';
    }
    return text.size();
  } catch (...) {
    if (buffer && length > 0) buffer[0] = '\0';
    return 0;
  }
}

void vanta_set_log_sink(vanta_log_sink sink, void* context) {
  vanta::capi::guarded_void("vanta_set_log_sink", [&] {
    if (!sink) {
      vanta::set_log_sink(nullptr);
      return;
    }
    c_sink = {sink, context};
    vanta::set_log_sink(call_c_sink, &c_sink);
  });
}

}  // extern "C"
