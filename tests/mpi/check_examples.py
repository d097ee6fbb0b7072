#!/usr/bin/env python3
"""The model examples on many processes (examples/mpi) run under mpirun.

    check_examples.py MPIRUN MODEL_CXX [MODEL_FORTRAN]

MPIRUN is the launcher with its options, one argument (split at blanks).
Each model runs on 4 processes (2 x 2 blocks) and on 3 (uneven blocks) in a
temporary folder, its file named by MODEL_OUT and its log by LOGFILE.  The
file read back through netCDF holds the model's field at every step with
the step's flags; rank 0 keeps LOGFILE and rank N writes LOGFILE.N; the
C++ and Fortran programs print the same lines and write the same values.

Prints one line per check and ends with "examples: all checks hold", or
exits 1 at the first failure.
"""
import os
import pathlib
import subprocess
import sys
import tempfile

import netCDF4
import numpy

MPIRUN = sys.argv[1].split()
MODELS = sys.argv[2:]
NCOLS, NROWS, NLAYS, NSTEPS = 12, 10, 3, 4


def fail(message):
    print(f"examples: FAILED: {message}")
    sys.exit(1)


def expected():
    h, l, r, c = numpy.meshgrid(numpy.arange(NSTEPS), numpy.arange(1, NLAYS + 1), numpy.arange(1, NROWS + 1),
                                numpy.arange(1, NCOLS + 1), indexing="ij")
    return (numpy.float32(20.0) + c.astype(numpy.float32) + numpy.float32(0.5) * r + numpy.float32(2.0) * l
            + numpy.float32(0.25) * (h * h)).astype(numpy.float32)


def run(model, processes, work):
    env = dict(os.environ, MODEL_OUT="model.nc", LOGFILE="model.log")
    r = subprocess.run(MPIRUN + [str(processes), model], cwd=work, env=env, capture_output=True, text=True,
                       timeout=300)
    label = f"{pathlib.Path(model).name} on {processes} processes"
    if r.returncode != 0:
        fail(f"{label}: status {r.returncode}\n{r.stdout}\n{r.stderr}")
    logs = sorted(p.name for p in work.glob("model.log*"))
    wanted = ["model.log"] + [f"model.log.{n}" for n in range(1, processes)]
    if logs != sorted(wanted):
        fail(f"{label}: logs {logs}, not {wanted}")
    if "O3 written to MODEL_OUT for   2015200:030000" not in (work / "model.log").read_text():
        fail(f"{label}: rank 0's log does not show the last step written")
    with netCDF4.Dataset(work / "model.nc") as ds:
        ds.set_auto_mask(False)
        o3 = ds["O3"][:]
        flags = ds["TFLAG"][:]
        if ds.data_model != "NETCDF3_CLASSIC":
            fail(f"{label}: format {ds.data_model}")
    if not numpy.array_equal(o3, expected()):
        fail(f"{label}: O3 is not the model's field")
    steps = [[2015200, h * 10000] for h in range(NSTEPS)]
    if flags[:, 0, :].tolist() != steps:
        fail(f"{label}: flags {flags[:, 0, :].tolist()}")
    lines = [line for line in r.stdout.splitlines() if line.startswith(("MODEL_OUT", "  2015"))]
    if len(lines) != NSTEPS or any("largest error     0.0000" not in line for line in lines[1:]):
        fail(f"{label}: prints\n{r.stdout}")
    print(f"examples: ok: {label}: its field in the file, rank 0's log and one per other process")
    return lines, o3


for processes, blocks in ((4, "(2 x 2)"), (3, "(3 x 1)")):
    shown = []
    for model in MODELS:
        with tempfile.TemporaryDirectory(prefix="vanta-mpi-example-") as work:
            lines, values = run(model, processes, pathlib.Path(work))
            if not lines[0].endswith(blocks):
                fail(f"{model}: {lines[0]}")
            shown.append((lines, values))
    if any(lines != shown[0][0] for lines, _ in shown):
        fail(f"the models print differently on {processes} processes:\n{shown}")
    print(f"examples: ok: the models print the same lines on {processes} processes")
print("examples: all checks hold")
