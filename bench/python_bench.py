#!/usr/bin/python3
"""The Python package against the libraries modellers use today.

    PYTHONPATH=build-bench/bindings/python bench/python_bench.py [--rounds N] [--points N]
                                                                 [--cols N] [--rows N] [--layers N] [--steps N]

1. A whole variable's day read through vanta.File against netCDF4-python
   reading the same variable of the same file (no masking): all steps in
   one call (File.read_steps against nc[var][:]), and one call per step
   (File.read at each step against nc[var][k]).
2. Transform.forward on N points (default 1,000,000) from longitude and
   latitude to Lambert conformal conic against pyproj's
   Transformer.transform on the same arrays.

The two sides of each pair run alternately, `rounds` times (default 7), and
the medians of the wall-clock times are printed with the load average
before and after: other work on the machine slows both sides alike.  The
results are also checked to agree (the same values read; the same points
within a millimetre).
"""
import argparse
import datetime as dt
import os
import statistics
import tempfile
import time

import netCDF4
import numpy as np
import pyproj

import vanta


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def alternate(rounds, a, b):
    """Runs a and b alternately; the medians of their times in seconds."""
    ta, tb = [], []
    for _ in range(rounds):
        for f, times in ((a, ta), (b, tb)):
            start = time.perf_counter()
            f()
            times.append(time.perf_counter() - start)
    return statistics.median(ta), statistics.median(tb)


def make_day(path, cols, rows, layers, steps):
    d = {"ncols": cols, "nrows": rows, "nlays": layers, "tstep": 10000, "start": dt.datetime(2015, 7, 19),
         "grid": {"name": "BENCH", "gdtyp": 2, "p_alp": 33.0, "p_bet": 45.0, "p_gam": -97.0, "xcent": -97.0,
                  "ycent": 40.0, "xorig": -900000.0, "yorig": -720000.0, "xcell": 12000.0, "ycell": 12000.0},
         "vertical": {"vgtyp": 2, "vgtop": 5000.0, "levels": list(np.linspace(1.0, 0.0, layers + 1))},
         "variables": [{"name": "O3", "units": "ppbV", "description": "bench"}]}
    rng = np.random.default_rng(1)
    with vanta.create(path, d) as f:
        for t in range(steps):
            f.write("O3", dt.datetime(2015, 7, 19) + dt.timedelta(hours=t),
                    rng.random((layers, rows, cols), dtype=np.float32) * 80)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--cols", type=int, default=150)
    parser.add_argument("--rows", type=int, default=120)
    parser.add_argument("--layers", type=int, default=25)
    parser.add_argument("--steps", type=int, default=25)
    a = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="vanta-pybench.")
    os.environ.setdefault("LOGFILE", os.path.join(folder, "bench.log"))
    path = os.path.join(folder, "day.nc")
    make_day(path, a.cols, a.rows, a.layers, a.steps)
    size = a.cols * a.rows * a.layers * a.steps * 4 / 1e6
    print(f"load average before: {load()}")

    f = vanta.File(path)
    nc = netCDF4.Dataset(path)
    nc.set_auto_mask(False)
    times = f.times
    assert np.array_equal(f.read_steps("O3"), nc["O3"][:])
    assert np.array_equal(np.stack([f.read("O3", t) for t in times]), nc["O3"][:])
    tv, tn = alternate(a.rounds, lambda: f.read_steps("O3"), lambda: nc["O3"][:])
    print(f"read a variable's day in one call ({a.steps} steps of {a.cols} x {a.rows} x {a.layers}, {size:.0f} MB), "
          f"median of {a.rounds}: File.read_steps {tv * 1e3:.1f} ms, netCDF4 {tn * 1e3:.1f} ms, ratio {tv / tn:.2f}")
    tv, tn = alternate(a.rounds, lambda: [f.read("O3", t) for t in times],
                       lambda: [nc["O3"][k] for k in range(len(times))])
    print(f"read the same day step by step, median of {a.rounds}: File.read {tv * 1e3:.1f} ms, "
          f"netCDF4 {tn * 1e3:.1f} ms, ratio {tv / tn:.2f}")
    f.close()
    nc.close()

    rng = np.random.default_rng(2)
    lon = rng.uniform(-110.0, -85.0, a.points)
    lat = rng.uniform(30.0, 48.0, a.points)
    params = [0.0] * 15
    params[2:6] = [33000000.0, 45000000.0, -97000000.0, 40000000.0]
    engine = vanta.Transform(0, 0, None, 4, 61, params, 8)
    crs = pyproj.CRS.from_proj4("+proj=lcc +lat_1=33 +lat_2=45 +lat_0=40 +lon_0=-97 +ellps=GRS80 +units=m")
    proj = pyproj.Transformer.from_crs(crs.geodetic_crs, crs, always_xy=True)
    x, y, status = engine.forward(lon, lat)
    px, py = proj.transform(lon, lat)
    assert not status.any() and np.allclose(x, px, atol=1e-3) and np.allclose(y, py, atol=1e-3)
    tv, tp = alternate(a.rounds, lambda: engine.forward(lon, lat), lambda: proj.transform(lon, lat))
    print(f"transform {a.points} points to Lambert, median of {a.rounds}: Transform.forward {tv * 1e3:.1f} ms, "
          f"pyproj {tp * 1e3:.1f} ms, ratio {tv / tp:.2f}")
    print(f"load average after: {load()}")


if __name__ == "__main__":
    main()
