"""Pieces shared by the quick-look plot scripts (plot-track, plot-grid).

Figures are drawn with matplotlib's non-interactive Agg backend at 100 dots
per inch, so a figure of W x H pixels is saved as a PNG of exactly W x H
pixels.  With --describe a script prints one JSON object on standard output:
the file written, its size in pixels and its panels (axes), each with its
role and its box in pixels from the image's top-left corner, and what the
data were read with (read_with).
"""
import argparse
import datetime
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)

DPI = 100


def package(wanted=True):
    """The vanta Python package where it is installed, or built in this
    source tree (build/bindings/python); None when it is not there or not
    `wanted`: the scripts then read files with netCDF4 and run the vanta
    program."""
    if not wanted:
        return None
    built = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build", "bindings", "python")
    for folder in (None, built):
        if folder:
            if not os.path.isdir(os.path.join(folder, "vanta")):
                return None
            sys.path.insert(0, folder)
        try:
            import vanta
        except ImportError:
            if folder:
                sys.path.remove(folder)
            continue
        # The library's log goes to Python's logging, which shows it only
        # when asked: standard output stays the script's.
        vanta.log_to_logging()
        return vanta
    return None


def fail(program, message):
    """Bad use or an unusable input: one line on standard error, status 2."""
    print(f"{program}: {message}", file=sys.stderr)
    sys.exit(2)


def parse_size(text):
    """'WxH' in pixels, for argparse."""
    try:
        w, h = (int(v) for v in text.lower().split("x"))
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected WIDTHxHEIGHT in pixels, found {text!r}") from None
    if not (100 <= w <= 10000 and 100 <= h <= 10000):
        raise argparse.ArgumentTypeError(f"each side from 100 to 10000 pixels, found {text!r}")
    return w, h


def figure(size):
    """A figure of `size` pixels whose panels the layout engine fits around
    their labels (the figure's size stays)."""
    return plt.figure(figsize=(size[0] / DPI, size[1] / DPI), dpi=DPI, layout="constrained")


def save(program, fig, path, describe, **extra):
    """Writes the PNG; with `describe`, prints what was written."""
    try:
        fig.savefig(path, dpi=DPI)
    except OSError as e:
        fail(program, f"cannot write {path}: {e.strerror or e}")
    if describe:
        width, height = fig.canvas.get_width_height()
        panels = []
        for ax in fig.axes:
            box = ax.get_window_extent()
            panels.append({"role": ax.get_label(),
                           "box": [round(box.x0), round(height - box.y1), round(box.x1), round(height - box.y0)]})
        print(json.dumps({"output": path, "width": width, "height": height, "panels": panels, **extra}))
    plt.close(fig)


def calendar_date(yyyyddd):
    """A YYYYDDD date as a datetime.date; days past the year's end roll over."""
    return datetime.date(yyyyddd // 1000, 1, 1) + datetime.timedelta(days=yyyyddd % 1000 - 1)


def instant_text(date, time):
    """'2011196 000000 (2011-07-15 00:00:00)'."""
    when = calendar_date(date)
    return f"{date} {time:06d} ({when.isoformat()} {time // 10000:02d}:{time // 100 % 100:02d}:{time % 100:02d})"
