// The exit handler through the C API.
#include "vanta/capi/internal/boundary.hpp"
#include "vanta/foundation/exit.hpp"
#include "vanta/vanta.h"

namespace {

// The C handler and its context, called by the library's handler.
struct CHandler {
  vanta_exit_handler handler = nullptr;
  void* context = nullptr;
};
CHandler c_handler;

// Calls the C handler; when it returns, the library throws ExitRequested,
// which the C function that met the condition turns into its failure.
void call_c_handler(int status, void* context) {
  const CHandler& h = *static_cast<const CHandler*>(context);
  h.handler(status, h.context);
}

}  // namespace

extern "C" {

void vanta_set_exit_handler(vanta_exit_handler handler, void* context) {
  vanta::capi::guarded_void("vanta_set_exit_handler", [&] {
    if (!handler) {
      vanta::set_exit_handler(nullptr);
      return;
    }
    c_handler = {handler, context};
    vanta::set_exit_handler(call_c_handler, &c_handler);
  });
}

}  // extern "C"
