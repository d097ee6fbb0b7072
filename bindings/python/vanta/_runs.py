"""The programs' work in this process: trackprobe's sampler and the
statistics of `vanta pairs`, from the same code as the programs."""
import io
import json
import logging
import os
import re

import numpy as np

from . import _vanta
from ._errors import RunError

try:
    import pandas
except ImportError:  # the results are numpy structured arrays then
    pandas = None


# trackprobe's settings and the logical names of its model files.
SETTINGS = ("gname", "input_data", "output_data", "numberobs", "nlayers", "tzone", "aglopt")
FILES = ("vora_conc", "metcro_3d", "gridcro_2d", "GRIDDESC", "LOGFILE", "SCENFILE", "EXECUTION_ID")


class _Environment:
    """Sets environment variables for a run and puts the old values back."""

    def __init__(self, values):
        self.values = values
        self.saved = {}

    def __enter__(self):
        for key, value in self.values.items():
            self.saved[key] = os.environ.get(key)
            os.environ[key] = str(value)

    def __exit__(self, *exc):
        for key, value in self.saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value


def trackprobe(settings=None, *, output=None, **keywords):
    """Runs trackprobe's sampler in this process and returns its table.

    The settings (gname, input_data, numberobs, nlayers, tzone, aglopt) and
    the model files (vora_conc, metcro_3d, gridcro_2d: paths or logical
    names; GRIDDESC) come from `settings` (a dict) and the keyword
    arguments, on top of the environment.  The table is the program's, byte
    for byte: `output` (a path) writes it there (beside the name first,
    then renamed), and the result holds its values as a pandas DataFrame
    (a numpy structured array without pandas) with the columns UTC, JDAY,
    Time, LAT, LONG, Height, COL, ROW, OBSLAY, MODLAY, OBS1..OBSn, MODEL,
    SPECNAME; fields the table shows as asterisks are NaN.  The DataFrame's
    attrs hold the run's summary line ("summary") and the table's bytes
    ("table").  A failure raises RunError with the program's message and
    exit status; the interpreter goes on.  The records are sampled in one
    pass, as `trackprobe --jobs 1` samples them (the chunks of --jobs N are
    processes of the program).
    """
    values = dict(settings or {}, **keywords)
    unknown = set(values) - set(SETTINGS) - set(FILES)
    if unknown:
        raise TypeError(f"unknown trackprobe settings: {', '.join(sorted(unknown))}")
    values.setdefault("output_data", os.fspath(output) if output is not None else "-")
    env = {k: os.fspath(v) if isinstance(v, os.PathLike) else v for k, v in values.items()}
    progress = logging.getLogger("vanta.trackprobe")
    with _Environment(env):
        status, message, table, lines = _vanta.trackprobe(progress.isEnabledFor(logging.DEBUG))
    for line in lines:
        progress.debug(line)
    if status != 0:
        raise RunError(message, status)
    if output is not None:
        _write_whole(os.fspath(output), table)
    return track_table(table, summary=message)


def _write_whole(path, data):
    partial = path + ".part"
    with open(partial, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(partial, path)


def track_table(table, summary=None):
    """The values of a trackprobe table (its bytes, or a path) as a DataFrame
    or structured array (see trackprobe())."""
    if not isinstance(table, (bytes, bytearray)):
        with open(table, "rb") as f:
            table = f.read()
    head = table.split(b"\n", 2)
    if len(head) < 2:
        raise ValueError("not a trackprobe table: no header lines")
    names = [n.strip() for n in head[1].decode("ascii", "replace").split(",")]
    nobs = names.count("OBS")
    columns = names[:10] + [f"OBS{i + 1}" for i in range(nobs)] + ["MODEL", "SPECNAME"]
    body = re.sub(rb"\*+", b"nan", head[2] if len(head) > 2 else b"")
    types = ([("UTC", "i8"), ("JDAY", "i8"), ("Time", "f8"), ("LAT", "f8"), ("LONG", "f8"), ("Height", "f8"),
              ("COL", "f8"), ("ROW", "f8"), ("OBSLAY", "f8"), ("MODLAY", "f8")] +
             [(f"OBS{i + 1}", "f8") for i in range(nobs)] + [("MODEL", "f8"), ("SPECNAME", "U16")])
    if pandas is not None:
        frame = pandas.read_csv(io.BytesIO(body), header=None, names=columns, skipinitialspace=True,
                                dtype={c: t for c, t in types if c != "SPECNAME"} | {"SPECNAME": str},
                                keep_default_na=False, na_values=["nan"])
        frame["SPECNAME"] = frame["SPECNAME"].str.rstrip()
        frame.attrs["summary"] = summary
        frame.attrs["table"] = bytes(table)
        return frame
    rows = [line.split(b",") for line in body.splitlines() if line]
    out = np.empty(len(rows), dtype=types)
    for i, (name, _) in enumerate(types):
        out[name] = [r[i].strip().decode("ascii", "replace") for r in rows]
    return out


def pairs(table, species=None, by=None, *, obs_missing=None, points=False):
    """The statistics of `vanta pairs` on a trackprobe table (a path), from
    the tool's own code: a DataFrame (a list of dicts without pandas) whose
    columns carry the names of `vanta pairs --format json`; its attrs hold
    the summary members (table, lines, obs_columns, blocks, ...).

    species: {"O3": 1, ...} pairs OBS column K with a species (default:
    the species in table order with OBS columns 1, 2, ...); by: None or
    "species", "hour", "day", "layer"; obs_missing: an observed value that
    is missing; points: one row per observation instead of statistics.
    Bad use raises RunError with the tool's message.
    """
    args = [os.fspath(table)]
    for name, column in (species or {}).items():
        args += ["--species", f"{name}={int(column)}"]
    if by is not None:
        args += ["--by", str(by)]
    if obs_missing is not None:
        args += ["--obs-missing", repr(float(obs_missing))]
    if points:
        args.append("--points")
    doc = pairs_document(args)
    rows_name = "points" if points else "groups"
    rows = doc.pop(rows_name)
    if pandas is None:
        return rows
    frame = pandas.DataFrame(rows)
    frame.attrs.update(doc)
    return frame


def pairs_document(arguments):
    """What `vanta pairs ARGUMENTS --format json` writes, as a dict: the
    tool's own code run in this process with its command-line arguments
    (those after "pairs").  Bad use raises RunError with the tool's message."""
    status, message, out = _vanta.pairs([os.fspath(a) for a in arguments] + ["--format", "json"])
    if status != 0:
        raise RunError(message, status)
    return json.loads(out)
