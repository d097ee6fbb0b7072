// The one way out of the process for the whole library.
#pragma once

namespace vanta {

// Ends the run with `status` through the installed exit handler (by
// default the process exits).  When the handler throws, its exception
// leaves here; when it returns, ExitRequested is thrown.  Callers write
// their report before, and leave their state consistent: nothing after
// this call runs.
[[noreturn]] void end_run(int status);

}  // namespace vanta
