// The extension module _vanta: thin wrappers over the C API (<vanta/vanta.h>)
// and the programs' entries for a host process, numpy arrays in and out.
// The package vanta (vanta/__init__.py) builds the Python interface on it:
// a wrapper returns the C function's result, and the package raises the
// exceptions with the library's message (last_error()).
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <mutex>
#include <string>

namespace vanta_python {

namespace py = pybind11;

// The library keeps process-wide state: one call at a time.  A wrapper
// lets the interpreter go (the GIL) first and then waits for the library,
// so that a log line handed back to Python (which takes the GIL) cannot
// meet a thread that holds the GIL and waits for the library.
std::mutex& library_mutex();

// Runs `body` without the GIL and with the library to itself.
template <class Body>
auto unlocked(Body&& body) {
  py::gil_scoped_release release;
  std::lock_guard<std::mutex> hold(library_mutex());
  return body();
}

// A text of the library as a Python str: bytes that are not UTF-8 become
// U+FFFD instead of an error.
inline py::str text(const char* bytes, std::size_t length) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(bytes, static_cast<Py_ssize_t>(length), "replace"));
}
inline py::str text(const std::string& s) { return text(s.data(), s.size()); }

// A fixed-width field of the description record, every byte as it stands.
inline py::str field(const char* bytes, std::size_t width) { return text(bytes, width); }

// The parts of the module.
void bind_store(py::module_& m);
void bind_geo(py::module_& m);
void bind_runs(py::module_& m);

}  // namespace vanta_python
