// What every function of the C API does at the boundary: no exception
// leaves it, and C texts and fixed-width fields become the library's
// strings and back.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "vanta/foundation/exit.hpp"
#include "vanta/foundation/log.hpp"

namespace vanta::capi {

// Logs an exception that reached the boundary of C function `entry`
// (`what`: its text, or nullptr for one that is no std::exception).  Never
// throws.
void report_exception(const char* entry, const char* what) noexcept;

// Runs `body` and returns its result; an exception that leaves it becomes
// `failure`.  The messages of an earlier call are forgotten first.  An exit request (the run ended through an installed exit
// handler) was reported by the exit paragraph; any other exception is
// logged here.
template <class Result, class Body>
Result guarded(const char* entry, Result failure, Body&& body) noexcept {
  try {
    forget_messages();  // vanta_last_error() tells of this call alone
    return body();
  } catch (const ExitRequested&) {
    // The run has ended through the host's handler: nothing more to say.
  } catch (const std::exception& e) {
    report_exception(entry, e.what());
  } catch (...) {
    report_exception(entry, nullptr);
  }
  return failure;
}

// The same for a function without a result.
template <class Body>
void guarded_void(const char* entry, Body&& body) noexcept {
  guarded(entry, 0, [&] {
    body();
    return 0;
  });
}

// A C text in: NULL counts as an empty text.
inline std::string_view text_in(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// `text` into the fixed field `field` of `width` characters: cut, or
// blank-padded; no NUL is added.
void field_out(char* field, std::size_t width, std::string_view text);

// The fixed field `field` of `width` characters as the library's text,
// every byte as it stands.
inline std::string field_in(const char* field, std::size_t width) { return std::string(field, width); }

}  // namespace vanta::capi
