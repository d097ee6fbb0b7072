// The module's set-up: the exit handler that keeps the interpreter alive,
// the library's messages, the log's destination, the calendar, and the
// constants.
#include "module.hpp"

#include <string>

#include "vanta/vanta.h"

namespace vanta_python {
namespace {

// A fatal condition in the library calls this instead of ending the
// process; when it returns, the C function that met the condition returns
// its failure, which the package raises with the library's message.
void keep_interpreter(int, void*) {}

// The Python callable that receives log lines, or None.
py::object& log_receiver() {
  static py::object* receiver = new py::object();  // never destroyed: lines may come at exit
  return *receiver;
}

void to_python(const char* line, size_t length, void*) {
  py::gil_scoped_acquire gil;
  try {
    log_receiver()(text(line, length));
  } catch (py::error_already_set& e) {
    e.discard_as_unraisable("vanta log sink");
  }
}

std::string last_error() {
  return unlocked([] {
    const size_t length = vanta_last_error(nullptr, 0);
    std::string text(length + 1, '\0');
    vanta_last_error(text.data(), text.size());
    text.resize(length);
    return text;
  });
}

void set_log_receiver(py::object receiver) {
  unlocked([&] {
    py::gil_scoped_acquire gil;  // the old receiver is released with the GIL held
    log_receiver() = receiver;
    if (receiver.is_none())
      vanta_set_log_sink(nullptr, nullptr);
    else
      vanta_set_log_sink(to_python, nullptr);
    return 0;
  });
}

}  // namespace

std::mutex& library_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace vanta_python

PYBIND11_MODULE(_vanta, m) {
  using namespace vanta_python;
  m.doc() = "The vanta library's C API for the vanta package";
  vanta_set_exit_handler(keep_interpreter, nullptr);
  // Lines the library writes after the interpreter has ended (files closed
  // at the process's exit) go to the log again, not to a Python callable.
  py::module_::import("atexit").attr("register")(py::cpp_function([] {
    unlocked([] {
      vanta_set_log_sink(nullptr, nullptr);
      return 0;
    });
  }));

  m.def("last_error", [] { return text(last_error()); }, "The messages the library wrote for the failure of the last call.");
  m.def("set_log_receiver", &set_log_receiver, py::arg("receiver"),
        "Sends every log line to receiver(line) instead of the log file (None: the log file again).");
  m.def(
      "nextime",
      [](int jdate, int jtime, int tstep) {
        unlocked([&] {
          vanta_nextime(&jdate, &jtime, tstep);
          return 0;
        });
        return py::make_tuple(jdate, jtime);
      },
      py::arg("jdate"), py::arg("jtime"), py::arg("tstep"), "(jdate, jtime) moved by tstep (HHMMSS) and normalised.");
  m.def(
      "secsdiff", [](int adate, int atime, int zdate, int ztime) {
        return unlocked([&] { return vanta_secsdiff(adate, atime, zdate, ztime); });
      },
      "Seconds from the first instant to the second.");

  m.attr("FSREAD3") = VANTA_FSREAD3;
  m.attr("FSRDWR3") = VANTA_FSRDWR3;
  m.attr("FSNEW3") = VANTA_FSNEW3;
  m.attr("FSUNKN3") = VANTA_FSUNKN3;
  m.attr("FSCREA3") = VANTA_FSCREA3;
  m.attr("M3INT") = VANTA_M3INT;
  m.attr("M3REAL") = VANTA_M3REAL;
  m.attr("M3DBLE") = VANTA_M3DBLE;
  m.attr("GRDDED3") = VANTA_GRDDED3;
  m.attr("BNDARY3") = VANTA_BNDARY3;
  m.attr("CUSTOM3") = VANTA_CUSTOM3;
  m.attr("MXVARS3") = VANTA_MXVARS3;
  m.attr("MAXLAYS3") = VANTA_MAXLAYS3;
  m.attr("NAMLEN3") = VANTA_NAMLEN3;
  m.attr("BADVALUE3") = VANTA_BADVALUE3;

  bind_store(m);
  bind_geo(m);
  bind_runs(m);
}
