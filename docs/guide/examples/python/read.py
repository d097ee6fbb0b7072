"""Open a model file, look at it, read a step, a window and an instant
between two steps."""
import datetime as dt

import vanta

with vanta.File("../trackprobe/conc.nc") as conc:
    d = conc.describe()
    print(f"grid {d['grid']['name']}: {d['ncols']} x {d['nrows']} cells, {d['nlays']} layers")
    print("variables:", ", ".join(conc.variables))
    print(f"{len(conc.times)} steps from {conc.times[0]} by {d['step']}")

    o3 = conc.read("O3", conc.times[3])                      # every layer: (layers, rows, cols)
    print("O3 at", conc.times[3], "shape", o3.shape, "dtype", o3.dtype)

    # Columns 12..14 and rows 9..10 of layer 2, at 05:30, between the
    # steps of 04:00 and 06:00: interpolated as interp3 does it.
    window = conc.read("O3", dt.datetime(2015, 7, 19, 5, 30), layer=2, window=(12, 14, 9, 10))
    print("O3, layer 2, columns 12-14, rows 9-10, at 05:30:")
    for row in window:
        print("  " + "  ".join(f"{v:.3f}" for v in row))

    try:
        conc.read("O3", dt.datetime(2015, 7, 21))
    except vanta.ReadError as e:
        print("refused:", *str(e).splitlines()[1:], sep="\n  ")
