// Set-up, messages and exit through the C API.
#include <string>

#include "vanta/capi/internal/boundary.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/store/close.hpp"
#include "vanta/vanta.h"

using vanta::capi::guarded;
using vanta::capi::guarded_void;
using vanta::capi::text_in;

extern "C" {

// The result of init3 is passed through; an exception gives -1.
int vanta_init3(void) {
  return guarded("vanta_init3", -1, [] { return vanta::init3(); });
}

// The bool from shut3 becomes 1 or 0, and an exception also gives 0.
int vanta_shut3(void) {
  return guarded("vanta_shut3", 0, [] { return vanta::shut3() ? 1 : 0; });
}

void vanta_m3exit(const char* caller, int jdate, int jtime, const char* message, int status) {
  guarded_void("vanta_m3exit",
               [&] { vanta::m3exit(text_in(caller), jdate, jtime, text_in(message), status); });
}

void vanta_m3mesg(const char* text) {
  guarded_void("vanta_m3mesg", [&] { vanta::m3mesg(text_in(text)); });
}

void vanta_m3warn(const char* caller, int jdate, int jtime, const char* text) {
  guarded_void("vanta_m3warn", [&] { vanta::m3warn(text_in(caller), jdate, jtime, text_in(text)); });
}

// The answer field is prefilled with length blanks, empty when length is 0 or less. *iostat is set
// in every case, and answer gets the fixed-width text, with no NUL, only when the read succeeded.
int vanta_m3prompt(const char* prompt, char* answer, int length, int* iostat) {
  std::string field;
  // A call that fails before it reads reports a failed read.
  int status = 1;
  const int read = guarded("vanta_m3prompt", 0, [&] {
    field.assign(length > 0 ? static_cast<std::size_t>(length) : 0, ' ');
    vanta::m3prompt(text_in(prompt), field, status);
    return status == 0 ? 1 : 0;
  });
  if (iostat) *iostat = status;
  if (read && answer) vanta::capi::field_out(answer, field.size(), field);
  return read;
}

}  // extern "C"
