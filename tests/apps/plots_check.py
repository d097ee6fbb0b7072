#!/usr/bin/python3
"""Runs the quick-look plot scripts on the outputs of the programs and checks
the pictures.

    plots_check.py SOURCE DIR MAKE_SAMPLE TRACKPROBE FIREGRID VANTA [PYTHON_PACKAGE_DIR]

Makes the sample model day and its table (make_sample, trackprobe) and the
sample fire grid (firegrid) in DIR, as scripts/demo does, draws them with
scripts/plot-track and scripts/plot-grid, and reads every PNG back: its size
in pixels, the panels the script reports (--describe), and in each panel's
box the pixels themselves (not blank; the colours of the drawn series; the
share of blank cells of a map).  The scripts run as they do without the
vanta Python package (--no-package: netCDF4 and the vanta program) and, given
PYTHON_PACKAGE_DIR, once more with the package, which must give the same
pictures' contents.  Exits 0 when all holds, 1 with the failures otherwise.
"""
import json
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.image as mpimg  # noqa: E402
import numpy as np  # noqa: E402

SOURCE, DIR, MAKE_SAMPLE, TRACKPROBE, FIREGRID, VANTA = sys.argv[1:7]
PACKAGE_DIR = sys.argv[7] if len(sys.argv) > 7 else None
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(argv, env=None, stdin=None):
    return subprocess.run(argv, capture_output=True, text=True, env={**os.environ, **(env or {})}, input=stdin)


def make_outputs():
    model = {"vora_conc": f"{DIR}/conc.nc", "metcro_3d": f"{DIR}/met3d.nc", "gridcro_2d": f"{DIR}/grid2d.nc"}
    r = run([MAKE_SAMPLE, f"{DIR}/GRIDDESC", f"{DIR}/track.txt"], {**model, "LOGFILE": f"{DIR}/make_sample.log"})
    assert r.returncode == 0, r.stderr
    r = run([TRACKPROBE], {**model, "LOGFILE": f"{DIR}/trackprobe.log", "GRIDDESC": f"{DIR}/GRIDDESC",
                           "gname": "SAMPLE_12KM", "input_data": "TRACK", "output_data": "TABLE",
                           "TRACK": f"{DIR}/track.txt", "TABLE": f"{DIR}/table.csv", "numberobs": "3",
                           "nlayers": "6", "tzone": "0", "aglopt": "0"})
    assert r.returncode == 0, r.stdout + r.stderr
    with open(f"{SOURCE}/examples/firegrid/dialogue.txt") as f:
        dialogue = f.read().replace("examples/firegrid/", f"{SOURCE}/examples/firegrid/")
    r = run([FIREGRID], {"FIREGRID_OUT": f"{DIR}/fire.nc", "LOGFILE": f"{DIR}/firegrid.log"}, dialogue)
    assert r.returncode == 0, r.stdout + r.stderr


def near(pixels, colour, tolerance=0.03):
    """How many pixels show the colour (RGB, 0-1)."""
    return int(np.count_nonzero(np.all(np.abs(pixels[..., :3] - np.asarray(colour)) <= tolerance, axis=-1)))


def white_share(pixels):
    return float(np.mean(np.all(pixels[..., :3] >= 0.99, axis=-1)))


def draw(what, argv, size, roles, env=None):
    """Runs a plot script with --describe; returns the panels' pixels by role."""
    r = run(argv + ["--size", f"{size[0]}x{size[1]}", "--describe"], env)
    if not check(r.returncode == 0, f"{what}: exit status {r.returncode}: {r.stderr.strip()}"):
        return None, {}
    described = json.loads(r.stdout)
    image = mpimg.imread(described["output"])
    check(image.shape[:2] == (size[1], size[0]), f"{what}: PNG of {image.shape[1]} x {image.shape[0]} pixels, "
          f"asked for {size[0]} x {size[1]}")
    check([p["role"] for p in described["panels"]] == roles,
          f"{what}: panels {[p['role'] for p in described['panels']]}, expected {roles}")
    panels = {}
    for p in described["panels"]:
        x0, y0, x1, y1 = p["box"]
        pixels = image[y0:y1, x0:x1]
        panels[p["role"]] = pixels
        # Not blank: something other than the background, in more than one colour.
        colours = len(np.unique((pixels[..., :3] * 255).astype(int).reshape(-1, 3), axis=0))
        check(pixels.size > 0 and white_share(pixels) < 0.995 and colours > 3,
              f"{what}: panel {p['role']} is blank ({colours} colours)")
    return described, panels


def check_scripts(label, track, grid, env, reads):
    """Every drawing and bad use, the scripts run with `env`; `reads` is what
    they report reading with."""
    blue, orange, purple = (0.122, 0.467, 0.706), (1.0, 0.498, 0.055), (0.580, 0.404, 0.741)

    d, panels = draw(f"{label}: track O3", track + ["--species", "O3=1", "-o", f"{DIR}/track.png"], (1000, 450),
                     ["track", "scatter"], env)
    if panels:
        check(d["points"] == 12 and d["pairs"] == 12, f"{label}: track O3: {d['points']} points, {d['pairs']} pairs")
        check(d["read_with"] == reads["track"], f"{label}: track O3 read with {d['read_with']}")
        check(near(panels["track"], blue) > 50, f"{label}: track O3: no observed series (blue) along the track")
        check(near(panels["track"], orange) > 50, f"{label}: track O3: no model series (orange) along the track")
        check(near(panels["scatter"], purple) > 50, f"{label}: track O3: no scatter points (purple)")

    # The first record's CO observation is 0: named missing, it has no pair.
    d, _ = draw(f"{label}: track CO", track + ["--species", "CO=3", "--obs-missing", "0", "-o",
                                               f"{DIR}/track_co.png"], (800, 400), ["track", "scatter"], env)
    if d:
        check(d["points"] == 12 and d["pairs"] == 11, f"{label}: track CO: {d['points']} points, {d['pairs']} pairs")

    # firegrid's sample: 49 of the 750 cells hold detections; the others
    # (CONC -9, NUMBER 0) are blank.
    for variable in ("CONC", "NUMBER"):
        d, panels = draw(f"{label}: grid {variable}", grid + [f"{DIR}/fire.nc", variable, "-o",
                                                              f"{DIR}/{variable}.png"], (800, 640),
                         ["map", "colour bar"], env)
        if panels:
            check(d["cells_with_data"] == 49, f"{label}: grid {variable}: {d['cells_with_data']} cells with data")
            check(d["read_with"] == reads["grid"], f"{label}: grid {variable} read with {d['read_with']}")
            share = white_share(panels["map"])
            check(0.85 < share < 0.97, f"{label}: grid {variable}: {share:.3f} of the map blank, expected about "
                  "701/750")

    d, panels = draw(f"{label}: grid O3", grid + [f"{DIR}/conc.nc", "O3", "--step", "3", "--layer", "2", "-o",
                                                  f"{DIR}/o3.png"], (700, 560), ["map", "colour bar"], env)
    if panels:
        check(d["cells_with_data"] == 1200, f"{label}: grid O3: {d['cells_with_data']} cells with data")
        check(white_share(panels["map"]) < 0.02, f"{label}: grid O3: blank cells in a field without missing values")

    # Bad use: one line on standard error, status 2, no picture.
    for argv, message in [
        (track + ["--species", "PM25=1", "-o", f"{DIR}/bad.png"], "plot-track: vanta: pairs: --species PM25: "),
        (grid + [f"{DIR}/fire.nc", "O3", "-o", f"{DIR}/bad.png"], "plot-grid: no variable O3 in "),
        (grid + [f"{DIR}/fire.nc", "CONC", "--step", "2", "-o", f"{DIR}/bad.png"], "plot-grid: --step 2: "),
    ]:
        r = run(argv, env)
        check(r.returncode == 2 and r.stderr.startswith(message) and r.stderr.count("\n") == 1,
              f"{label}: {' '.join(argv[1:])}: status {r.returncode}, {r.stderr.strip()!r}")
        check(not os.path.exists(f"{DIR}/bad.png"), f"{label}: {' '.join(argv[1:])}: wrote a picture")


def main():
    make_outputs()
    track, grid = f"{SOURCE}/scripts/plot-track", f"{SOURCE}/scripts/plot-grid"
    check_scripts("without the package", [track, f"{DIR}/table.csv", "--vanta", VANTA, "--no-package"],
                  [grid, "--no-package"], None, {"track": VANTA, "grid": "netCDF4"})
    if PACKAGE_DIR:
        env = {"PYTHONPATH": PACKAGE_DIR, "LOGFILE": "/dev/null"}
        check_scripts("with the package", [track, f"{DIR}/table.csv"], [grid], env,
                      {"track": "vanta package", "grid": "vanta package"})

    for f in failures:
        print(f)
    print("plots: " + ("all checks hold" if not failures else f"{len(failures)} failures"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
