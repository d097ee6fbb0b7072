// Grid descriptions and map transforms.
#include <array>
#include <cstdint>
#include <string>

#include "module.hpp"
#include "vanta/vanta.h"

namespace vanta_python {
namespace {

using Parameters = std::array<double, VANTA_ENGINE_NPARMS>;

// A transform between two set-ups of the engine, owned by the Python object.
class Transform {
 public:
  // Creates the engine transform without the GIL and with the library lock held; the engine can
  // refuse the set-up and hand back no handle, which valid() then reports as false while the
  // Python object still exists.
  Transform(int in_system, int in_zone, const Parameters& in_params, int out_system, int out_zone,
            const Parameters& out_params, int spheroid) {
    handle_ = unlocked([&] {
      return vanta_transform_new(in_system, in_zone, in_params.data(), out_system, out_zone, out_params.data(),
                                 spheroid);
    });
  }
  // The object owns handle_ and the destructor frees it, so a copy would free the same handle
  // twice.
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform() {
    if (handle_) unlocked([&] {
        vanta_transform_free(handle_);
        return 0;
      });
  }

  bool valid() const { return handle_ != nullptr; }
  // 0, or the engine's status for a set-up it refused.
  int setup_status() const {
    return unlocked([&] { return vanta_transform_setup_status(handle_); });
  }

  // Every point of x and y (arrays of one shape, converted to float64) in
  // one loop without the GIL: the converted points and the engine's status
  // of each.
  py::tuple forward(const py::array_t<double, py::array::c_style | py::array::forcecast>& x,
                    const py::array_t<double, py::array::c_style | py::array::forcecast>& y) const {
    // Shapes must match dimension by dimension, not only in total size: (2, 3) and (3, 2) both
    // hold 6 points but are refused.
    if (x.ndim() != y.ndim() || !std::equal(x.shape(), x.shape() + x.ndim(), y.shape()))
      throw py::value_error("x and y must have the same shape");
    std::vector<py::ssize_t> shape(x.shape(), x.shape() + x.ndim());
    // The outputs take x's shape, so output element i belongs to input element i in C order;
    // forcecast and c_style in the parameter types make both inputs contiguous float64, which lets
    // data() be indexed flat.
    py::array_t<double> out_x(shape), out_y(shape);
    py::array_t<std::int32_t> status(shape);
    const double* in_x = x.data();
    const double* in_y = y.data();
    double* ox = out_x.mutable_data();
    double* oy = out_y.mutable_data();
    std::int32_t* st = status.mutable_data();
    // Raw pointers and the count are taken while the GIL is held, because the loop below runs
    // without it and must not touch Python objects.
    const py::ssize_t n = x.size();
    unlocked([&] {
      // The loop does not stop at a point the engine cannot convert; each point keeps its own
      // status, so the caller checks the status array element by element.
      for (py::ssize_t i = 0; i < n; ++i) st[i] = vanta_transform_point(handle_, in_x[i], in_y[i], &ox[i], &oy[i]);
      return 0;
    });
    return py::make_tuple(out_x, out_y, status);
  }

 private:
  // Null until the constructor runs, and it stays null when the engine refuses the set-up.
  vanta_transform* handle_ = nullptr;
};

}  // namespace

void bind_geo(py::module_& m) {
  m.def(
      "dscgrid",
      [](const std::string& gname) -> py::object {
        vanta_grid g{};
        // Only a return of exactly 1 counts as success; any other value gives None and discards
        // the zero-initialised g.
        if (!unlocked([&] { return vanta_dscgrid(gname.c_str(), &g) == 1; })) return py::none();
        py::dict r;
        // CNAME keeps its full VANTA_NAMLEN3 width, trailing padding included.
        r["CNAME"] = field(g.CNAME, VANTA_NAMLEN3);
        r["CTYPE"] = g.CTYPE;
        for (const auto& [name, value] : {std::pair{"P_ALP", g.P_ALP}, {"P_BET", g.P_BET}, {"P_GAM", g.P_GAM},
                                          {"XCENT", g.XCENT}, {"YCENT", g.YCENT}, {"XORIG", g.XORIG},
                                          {"YORIG", g.YORIG}, {"XCELL", g.XCELL}, {"YCELL", g.YCELL}})
          r[name] = value;
        r["NCOLS"] = g.NCOLS;
        r["NROWS"] = g.NROWS;
        r["NTHIK"] = g.NTHIK;
        return r;
      },
      "The grid of the grid description file as a dict of its fields, or None.");

  // pybind11's std::array conversion needs each parameter sequence to hold exactly
  // VANTA_ENGINE_NPARMS numbers.
  py::class_<Transform>(m, "Transform")
      .def(py::init<int, int, const Parameters&, int, int, const Parameters&, int>(), py::arg("in_system"),
           py::arg("in_zone"), py::arg("in_params"), py::arg("out_system"), py::arg("out_zone"),
           py::arg("out_params"), py::arg("spheroid"))
      .def_property_readonly("valid", &Transform::valid)
      .def_property_readonly("setup_status", &Transform::setup_status)
      .def("forward", &Transform::forward, py::arg("x"), py::arg("y"));
}

}  // namespace vanta_python
