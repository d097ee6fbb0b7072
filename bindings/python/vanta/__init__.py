"""vanta: gridded environmental data files for air-quality modelling.

A thin layer over the vanta library's C API, numpy arrays in and out:

    import vanta
    with vanta.File("model_conc.nc") as f:          # a path, or a logical name
        o3 = f.read("O3", f.times[3])              # (layers, rows, cols), float32
        half = f.read("O3", (2019185, 3000))       # interpolated in time, as interp3 does

File opens files by logical name (an environment variable holding the
path) or by path; create() makes new ones; Transform converts points
between map projections with the library's engine; grid() reads the grid
description file; trackprobe() samples a model along observations in this
process and pairs() gives the statistics of `vanta pairs`.  The xarray
backend (vanta.xarray_backend) opens files as Datasets:

    import xarray as xr
    ds = xr.open_dataset("model_conc.nc", engine="vanta")

A failure raises vanta.Error (or a subclass) carrying the library's
message.  The library's log goes where LOGFILE says, or to Python's logging
after log_to_logging().
"""
import datetime as _dt
import itertools as _itertools
import logging as _logging
import os as _os
import weakref as _weakref

import numpy as _np

from . import _vanta
from ._errors import Error, FileError, GridError, ReadError, RunError, TransformError, WriteError
from ._runs import pairs, pairs_document, track_table, trackprobe

__all__ = [
    "Error", "FileError", "ReadError", "WriteError", "GridError", "TransformError", "RunError",
    "File", "create", "Transform", "grid", "trackprobe", "track_table", "pairs", "pairs_document", "log_to_logging",
    "to_datetime", "from_datetime",
]

# The program name the library records for files this package creates.
PROGRAM = "vanta.py"


def _fail(kind, what):
    """Raises `kind` with `what` and the library's messages of the failure."""
    detail = _vanta.last_error()
    raise kind(f"{what}\n{detail}" if detail else what)


# ------------------------------------------------------------------ time

def from_datetime(when):
    """(YYYYDDD, HHMMSS) of a datetime (naive: UTC), numpy datetime64 or a
    (date, time) pair, which is returned as it is."""
    if isinstance(when, tuple):
        jdate, jtime = when
        return int(jdate), int(jtime)
    if isinstance(when, _np.datetime64):
        when = when.astype("datetime64[s]").item()
    if not isinstance(when, _dt.datetime):
        raise TypeError(f"a datetime or (YYYYDDD, HHMMSS) is needed, not {when!r}")
    if when.tzinfo is not None:
        when = when.astimezone(_dt.timezone.utc).replace(tzinfo=None)
    if when.microsecond:
        raise ValueError(f"{when}: the library's times are whole seconds")
    return (when.year * 1000 + when.timetuple().tm_yday,
            when.hour * 10000 + when.minute * 100 + when.second)


def to_datetime(jdate, jtime=0):
    """The naive UTC datetime of YYYYDDD and HHMMSS (normalised by the
    library's calendar first)."""
    jdate, jtime = _vanta.nextime(int(jdate), int(jtime), 0)
    year, day = divmod(jdate, 1000)
    hours, rest = divmod(jtime, 10000)
    minutes, seconds = divmod(rest, 100)
    return _dt.datetime(year, 1, 1) + _dt.timedelta(days=day - 1, hours=hours, minutes=minutes, seconds=seconds)


def _step_seconds(tstep):
    """A signed HHMMSS step in seconds."""
    sign = -1 if tstep < 0 else 1
    hours, rest = divmod(abs(tstep), 10000)
    return sign * (hours * 3600 + rest // 100 * 60 + rest % 100)


def _hhmmss(step):
    """A timedelta (or HHMMSS) as a signed HHMMSS step."""
    if isinstance(step, _dt.timedelta):
        seconds = int(step.total_seconds())
        sign = -1 if seconds < 0 else 1
        hours, rest = divmod(abs(seconds), 3600)
        return sign * (hours * 10000 + rest // 60 * 100 + rest % 60)
    return int(step)


# --------------------------------------------------------- logical names

_private = _itertools.count(1)


def _logical_name(name_or_path):
    """The logical name that leads to `name_or_path`: the name itself when
    it is one that the environment sets, else a private name (16
    characters) set to the path; a list of paths becomes a file list of
    private names."""
    if isinstance(name_or_path, (list, tuple)):
        members = [_logical_name(_os.fspath(p)) for p in name_or_path]
        return _private_name("LIST:" + ",".join(members))
    text = _os.fspath(name_or_path)
    if len(text) <= 16 and "/" not in text and text in _os.environ:
        return text
    return _private_name(text)


def _private_name(value):
    name = f"VANTA_PY{next(_private):08d}"
    _os.environ[name] = value
    return name


# ----------------------------------------------------------------- files

_DTYPES = {_vanta.M3INT: _np.dtype(_np.int32), _vanta.M3REAL: _np.dtype(_np.float32),
           _vanta.M3DBLE: _np.dtype(_np.float64)}
_TYPE_NAMES = {_vanta.M3INT: "int", _vanta.M3REAL: "real", _vanta.M3DBLE: "double"}
_TYPE_CODES = {v: k for k, v in _TYPE_NAMES.items()}


def _lines(texts):
    """Description lines without their trailing blanks, the empty ones at
    the end left out."""
    lines = [t.rstrip() for t in texts]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def _instant(jdate, jtime):
    return to_datetime(jdate, jtime) if jdate > 0 else None


def _description(r):
    """The record's fields as Python types."""
    nvars = r["NVARS"]
    return {
        "ftype": r["FTYPE"],
        "created": _instant(r["CDATE"], r["CTIME"]),
        "updated": _instant(r["WDATE"], r["WTIME"]),
        "start": _instant(r["SDATE"], r["STIME"]) if r["TSTEP"] != 0 else None,
        "tstep": r["TSTEP"],
        "step": _dt.timedelta(seconds=_step_seconds(r["TSTEP"])),
        "records": r["MXREC"],
        "ncols": r["NCOLS"], "nrows": r["NROWS"], "nlays": r["NLAYS"], "nthik": r["NTHIK"],
        "grid": {
            "name": r["GDNAM"].rstrip(), "gdtyp": r["GDTYP"],
            "p_alp": r["P_ALP"], "p_bet": r["P_BET"], "p_gam": r["P_GAM"],
            "xcent": r["XCENT"], "ycent": r["YCENT"], "xorig": r["XORIG"], "yorig": r["YORIG"],
            "xcell": r["XCELL"], "ycell": r["YCELL"],
        },
        "vertical": {"vgtyp": r["VGTYP"], "vgtop": r["VGTOP"], "levels": list(r["VGLVLS"])},
        "variables": [
            {"name": r["VNAME"][v].rstrip(), "units": r["UNITS"][v].rstrip(),
             "description": r["VDESC"][v].rstrip(), "type": _TYPE_NAMES.get(r["VTYPE"][v], r["VTYPE"][v])}
            for v in range(nvars)
        ],
        "description": _lines(r["FDESC"]),
        "update_description": _lines(r["UPDSC"]),
        "program": r["UPNAM"].rstrip(),
        "execution_id": r["EXEC_ID"].rstrip(),
    }


def _record(d):
    """The library's record of a description in the form File.describe()
    gives (unknown keys refused)."""
    known = {"ftype", "created", "updated", "start", "tstep", "step", "records", "ncols", "nrows", "nlays",
             "nthik", "grid", "vertical", "variables", "description", "update_description", "program",
             "execution_id"}
    unknown = set(d) - known
    if unknown:
        raise ValueError(f"unknown description keys: {', '.join(sorted(unknown))}")
    tstep = _hhmmss(d["tstep"]) if "tstep" in d else _hhmmss(d.get("step", 0))
    sdate, stime = from_datetime(d["start"]) if d.get("start") is not None else (0, 0)
    grid = d.get("grid", {})
    vertical = d.get("vertical", {})
    variables = d["variables"]
    r = {
        "FTYPE": d.get("ftype", _vanta.GRDDED3), "SDATE": sdate, "STIME": stime, "TSTEP": tstep,
        "NCOLS": d["ncols"], "NROWS": d["nrows"], "NLAYS": d.get("nlays", 1), "NTHIK": d.get("nthik", 1),
        "NVARS": len(variables),
        "GDNAM": grid.get("name", ""), "GDTYP": grid.get("gdtyp", 0),
        "VGTYP": vertical.get("vgtyp", 0), "VGTOP": vertical.get("vgtop", 0.0),
        "VGLVLS": list(vertical.get("levels", [])),
        "VNAME": [v["name"] for v in variables],
        "UNITS": [v.get("units", "") for v in variables],
        "VDESC": [v.get("description", "") for v in variables],
        "VTYPE": [_TYPE_CODES.get(v.get("type", "real"), v.get("type")) for v in variables],
        "FDESC": list(d.get("description", [])), "UPDSC": list(d.get("update_description", [])),
        "UPNAM": d.get("program", PROGRAM), "EXEC_ID": d.get("execution_id", ""),
    }
    for key in ("p_alp", "p_bet", "p_gam", "xcent", "ycent", "xorig", "yorig", "xcell", "ycell"):
        r[key.upper()] = float(grid.get(key, 0.0))
    return r


def _close_name(name):
    _vanta.close3(name)


class File:
    """A file of the store, opened by logical name or by path.

    `name_or_path` is a logical name that the environment sets, a path
    (netCDF, "BIN:path" for a native binary file, "BUFFERED"), or a list of
    paths read as one file list.  mode "r" reads, "r+" reads and writes.
    Use it as a context manager, or call close().
    """

    def __init__(self, name_or_path, mode="r"):
        statuses = {"r": _vanta.FSREAD3, "r+": _vanta.FSRDWR3}
        if mode not in statuses:
            raise ValueError(f"mode {mode!r}: 'r' or 'r+' (vanta.create() makes new files)")
        name = _logical_name(name_or_path)
        if not _vanta.open3(name, statuses[mode], PROGRAM):
            _fail(FileError, f"cannot open {name_or_path!r}")
        self._attach(name, name_or_path, mode)

    @classmethod
    def _opened(cls, name, source, mode):
        f = cls.__new__(cls)
        f._attach(name, source, mode)
        return f

    def _attach(self, name, source, mode):
        self.name = name
        self.source = source
        self.mode = mode
        self._closer = _weakref.finalize(self, _close_name, name)
        self._refresh()

    def _refresh(self):
        record = _vanta.desc3(self.name)
        if record is None:
            _fail(FileError, f"cannot describe {self.source!r}")
        self._record = record
        self._types = {n.rstrip(): t for n, t in zip(record["VNAME"], record["VTYPE"])}
        self._step_set = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        return f"<vanta.File {self.source!r} ({self.name}), {len(self._types)} variables>"

    def close(self):
        """Closes the file (once; later calls do nothing)."""
        if self._closer.detach() is not None and not _vanta.close3(self.name):
            _fail(FileError, f"cannot close {self.source!r}")

    @property
    def closed(self):
        return not self._closer.alive

    def describe(self):
        """The file's description: a dict with dates as datetime, names
        without their trailing blanks, the grid and the vertical levels."""
        return _description(self._record)

    @property
    def variables(self):
        """The variables' names in the file's order."""
        return list(self._types)

    @property
    def times(self):
        """The times of the file's records as datetimes (an empty list for a
        time-independent file).  They follow from the description (start,
        step, records): a file with a negative step, whose two records are
        used in turn, lists its first two steps, also after later steps
        have taken their place."""
        r = self._record
        if r["TSTEP"] == 0:
            return []
        jdate, jtime = r["SDATE"], r["STIME"]
        step = abs(r["TSTEP"])
        out = []
        for _ in range(r["MXREC"]):
            out.append(to_datetime(jdate, jtime))
            jdate, jtime = _vanta.nextime(jdate, jtime, step)
        return out

    def _window(self, window):
        r = self._record
        if r["FTYPE"] != _vanta.GRDDED3:
            raise NotImplementedError("vanta.File reads gridded files")
        if window is None:
            return 1, r["NCOLS"], 1, r["NROWS"]
        col0, col1, row0, row1 = (int(v) for v in window)
        return col0, col1, row0, row1

    def read(self, var, when=None, *, layer=None, window=None):
        """The values of `var` at `when` as a numpy array.

        `when` is a datetime (naive: UTC), a numpy datetime64 or a pair
        (YYYYDDD, HHMMSS); None for a time-independent file.  Between two
        records the values are interpolated in time as interp3 does it.
        `layer` (from 1) reads one layer; `window` = (col0, col1, row0, row1)
        reads those columns and rows, from 1 and both ends included.  The
        shape is (layers, rows, cols), or (rows, cols) for one `layer`; the
        type float32 for real variables, float64 for double ones.  Integer
        variables are read at the file's steps only, as int32 (the library
        interpolates none).
        """
        if var not in self._types:
            raise ReadError(f"{var!r} is not a variable of {self.source!r} (variables: {', '.join(self._types)})")
        col0, col1, row0, row1 = self._window(window)
        lay0, lay1 = (1, self._record["NLAYS"]) if layer is None else (int(layer), int(layer))
        jdate, jtime = (0, 0) if when is None else from_datetime(when)
        vtype = self._types[var]
        whole = window is None and layer is None
        if whole and (vtype == _vanta.M3INT or (jdate, jtime) in self._steps()):
            # One of the file's steps, or an integer variable (which the
            # library does not interpolate): read as the file holds it,
            # straight into the array (interp3 gives the same values).
            return self._read_steps(var, jdate, jtime, 1)[0]
        # A window the file has not is the library's to refuse.
        shape = tuple(max(0, n) for n in (lay1 - lay0 + 1, row1 - row0 + 1, col1 - col0 + 1))
        out = _np.empty(shape, _DTYPES.get(vtype, _np.float32))
        if not _vanta.interpx(self.name, var, col0, col1, row0, row1, lay0, lay1, jdate, jtime, out):
            _fail(ReadError, f"cannot read {var} of {self.source!r} at {jdate}:{jtime:06d}")
        return out[0] if layer is not None else out

    def _steps(self):
        """(YYYYDDD, HHMMSS) of the file's records, as a set."""
        if self._step_set is None:
            self._step_set = {from_datetime(t) for t in self.times}
        return self._step_set

    def _read_steps(self, var, jdate, jtime, count):
        r = self._record
        out = _np.empty((count, r["NLAYS"], r["NROWS"], r["NCOLS"]), _DTYPES.get(self._types[var], _np.float32))
        if not _vanta.read3(self.name, var, jdate, jtime, count, out):
            _fail(ReadError, f"cannot read {count} step(s) of {var} of {self.source!r} from {jdate}:{jtime:06d}")
        return out

    def read_steps(self, var, start=None, count=None):
        """Consecutive steps of `var` as the file holds them, without
        interpolation and in the variable's own type (int32 for integer
        variables): the shape is (steps, layers, rows, cols).  `start` is a
        step of the file (default: the first), `count` the number of steps
        (default: to the last); consecutive records are read in one piece."""
        if var not in self._types:
            raise ReadError(f"{var!r} is not a variable of {self.source!r} (variables: {', '.join(self._types)})")
        times = self.times
        jdate, jtime = from_datetime(start) if start is not None else (
            from_datetime(times[0]) if times else (0, 0))
        if count is None:
            steps = [from_datetime(t) for t in times]
            count = len(steps) - steps.index((jdate, jtime)) if (jdate, jtime) in steps else 1
        return self._read_steps(var, jdate, jtime, max(1, int(count)))

    def write(self, var, when, values):
        """Writes the step `when` of `var` (or of every variable, "ALL")
        from an array of the variable's shape (layers, rows, cols) and type;
        for "ALL", the variables' arrays in a sequence."""
        r = self._record
        jdate, jtime = (0, 0) if when is None else from_datetime(when)
        shape = (r["NLAYS"], r["NROWS"], r["NCOLS"])
        if var == "ALL":
            parts = [self._checked(name, v, shape) for name, v in zip(self._types, values)]
            if len(parts) != len(self._types):
                raise WriteError(f"ALL needs {len(self._types)} arrays")
            data = _np.concatenate([p.view(_np.uint8).ravel() for p in parts])
        else:
            if var not in self._types:
                raise WriteError(f"{var!r} is not a variable of {self.source!r}")
            data = self._checked(var, values, shape)
        if not _vanta.write3(self.name, var, jdate, jtime, data):
            _fail(WriteError, f"cannot write {var} of {self.source!r} at {jdate}:{jtime:06d}")
        self._refresh()

    def _checked(self, var, values, shape):
        dtype = _DTYPES[self._types[var]]
        array = _np.ascontiguousarray(values, dtype=dtype)
        if array.size != _np.prod(shape):
            raise WriteError(f"{var}: {array.shape} holds {array.size} values; the grid's {shape} needs "
                             f"{int(_np.prod(shape))}")
        return array

    def sync(self):
        """Puts what was written on the disk."""
        if not _vanta.sync3(self.name):
            _fail(FileError, f"cannot synchronise {self.source!r}")


def create(path_or_name, description, *, overwrite=False):
    """Creates a file from a description in the form File.describe() gives
    (at least ncols, nrows, variables; tstep as HHMMSS or step as a
    timedelta, start as a datetime) and returns it open to write.  An
    existing file is refused unless `overwrite`."""
    record = _record(description)
    name = _logical_name(path_or_name)
    if not _vanta.set_fdesc3(record):
        _fail(FileError, f"cannot use the description for {path_or_name!r}")
    if not _vanta.open3(name, _vanta.FSCREA3 if overwrite else _vanta.FSNEW3, PROGRAM):
        _fail(FileError, f"cannot create {path_or_name!r}")
    return File._opened(name, path_or_name, "r+")


# ------------------------------------------------------------ projections

class Transform:
    """A conversion between two set-ups of the library's cartographic
    engine: system codes, zones and 15-element parameter arrays as the
    general transform routine takes them (geographic in degrees, projected
    in metres), and the spheroid code."""

    def __init__(self, in_system, in_zone, in_params, out_system, out_zone, out_params, spheroid):
        def params(values):
            p = [0.0] * 15
            for i, v in enumerate(values or ()):
                p[i] = float(v)
            return p
        self._t = _vanta.Transform(int(in_system), int(in_zone), params(in_params), int(out_system),
                                   int(out_zone), params(out_params), int(spheroid))
        if not self._t.valid:
            _fail(TransformError, "the transform could not be made")
        if self._t.setup_status != 0:
            _fail(TransformError, f"the engine refuses the transform's set-up: status {self._t.setup_status}")

    def forward(self, x, y):
        """Converts the points (x, y) (arrays or numbers of one shape):
        returns (x, y, status) as arrays, status 0 where the engine converted
        the point."""
        return self._t.forward(_np.asarray(x, dtype=_np.float64), _np.asarray(y, dtype=_np.float64))


def grid(gname):
    """The grid `gname` of the grid description file (GRIDDESC) with its
    coordinate system, as a dict."""
    g = _vanta.dscgrid(str(gname))
    if g is None:
        _fail(GridError, f"no grid {gname!r} in the grid description file")
    out = {"name": str(gname), "coordinate_system": g["CNAME"].rstrip(), "gdtyp": g["CTYPE"]}
    for key in ("P_ALP", "P_BET", "P_GAM", "XCENT", "YCENT", "XORIG", "YORIG", "XCELL", "YCELL",
                "NCOLS", "NROWS", "NTHIK"):
        out[key.lower()] = g[key]
    return out


# -------------------------------------------------------------------- log

def log_to_logging(enable=True, logger="vanta", level=_logging.INFO):
    """Sends the library's log lines (without their five-blank indent) to
    the Python logger `logger` at `level` instead of the log file; False
    sends them where LOGFILE says again."""
    if not enable:
        _vanta.set_log_receiver(None)
        return
    target = _logging.getLogger(logger) if isinstance(logger, str) else logger

    def receive(line):
        target.log(level, line[5:] if line.startswith("     ") else line)
    _vanta.set_log_receiver(receive)
