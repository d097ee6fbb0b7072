"""vanta.File: reading every kind of file against netCDF4, interpolation
against the C++ routines, windows, times, writing, and failures."""
import datetime as dt
import logging
import os
import pathlib
import subprocess
import tempfile

import netCDF4
import numpy as np
import pytest

import vanta
from conftest import program

SPECIES = ("O3", "NO2", "CO")


def netcdf_steps(path, var):
    """(YYYYDDD, HHMMSS) of each record and the variable's values, from netCDF4."""
    with netCDF4.Dataset(path) as nc:
        flags = nc["TFLAG"][:, 0, :]
        values = nc[var][:]
    return [(int(d), int(t)) for d, t in flags], np.asarray(values)


def description(f, **changes):
    d = f.describe()
    d.update(changes)
    return d


def copy_file(source, target, start=0, stop=None, **changes):
    """Writes records start..stop of every variable of `source` to a new file
    at `target` (any path the library takes), through the library."""
    with vanta.File(source) as f:
        times = f.times[start:stop]
        d = description(f, start=times[0], **changes)
        out = vanta.create(target, d)
        for t in times:
            for var in f.variables:
                out.write(var, t, f.read(var, t))
        out.close()


@pytest.fixture
def copies(sample, tmp_path):
    """The concentration day as a native binary file and as a file list of
    two netCDF files (steps 0-5 and 6-12)."""
    binary = tmp_path / "conc.bin"
    copy_file(sample.conc, f"BIN:{binary}")
    first, second = tmp_path / "first.nc", tmp_path / "second.nc"
    copy_file(sample.conc, first, 0, 6)
    copy_file(sample.conc, second, 6)
    return {"netCDF": str(sample.conc), "native binary": f"BIN:{binary}", "file list": [str(first), str(second)]}


@pytest.mark.parametrize("kind", ["netCDF", "native binary", "file list"])
def test_every_step_equals_netcdf4(sample, copies, kind):
    with vanta.File(copies[kind]) as f:
        assert f.variables == list(SPECIES)
        for var in SPECIES:
            steps, values = netcdf_steps(sample.conc, var)
            assert [vanta.from_datetime(t) for t in f.times] == steps
            for (jdate, jtime), expected in zip(steps, values):
                got = f.read(var, (jdate, jtime))
                assert got.dtype == np.float32 and got.shape == expected.shape
                np.testing.assert_array_equal(got, expected)


def interp3_oracle(folder, logical_name, var, size, instants):
    """interp3's values at the instants, from the C++ routines in a process
    of their own (with a log of its own)."""
    work = pathlib.Path(tempfile.mkdtemp(dir=folder))
    out = work / "oracle.bin"
    subprocess.run([program("VANTA_INTERP_ORACLE"), str(out), logical_name, var, str(size), "0"] +
                   [f"{d}:{t}" for d, t in instants], capture_output=True, check=True,
                   env=dict(os.environ, LOGFILE=str(work / "oracle.log")))
    data = out.read_bytes()
    return np.frombuffer(data, dtype=np.float32).reshape(len(instants), -1)


def test_interpolation_is_interp3_bit_for_bit(sample, copies, monkeypatch, tmp_path):
    # Between the two-hourly steps, at odd seconds, on the steps, at the end.
    instants = [(2015200, 0), (2015200, 10000), (2015200, 3001), (2015200, 12345), (2015200, 235959),
                (2015201, 0), (2015200, 193000)]
    for kind in ("netCDF", "file list"):
        value = copies[kind] if isinstance(copies[kind], str) else "LIST:" + ",".join(
            [_member(monkeypatch, i, p) for i, p in enumerate(copies[kind])])
        monkeypatch.setenv("CONC_ORACLE", value)
        with vanta.File(copies[kind]) as f:
            d = f.describe()
            size = d["ncols"] * d["nrows"] * d["nlays"]
            for var in SPECIES:
                expected = interp3_oracle(tmp_path, "CONC_ORACLE", var, size, instants)
                got = np.stack([f.read(var, when).ravel() for when in instants])
                assert got.view(np.uint32).tolist() == expected.view(np.uint32).tolist(), (kind, var)


def _member(monkeypatch, i, path):
    monkeypatch.setenv(f"ORACLE_MEMBER{i}", path)
    return f"ORACLE_MEMBER{i}"


def test_windows_at_the_edges_are_the_whole_grid_s_cells(sample):
    when = dt.datetime(2015, 7, 19, 5, 30)
    with vanta.File(sample.conc) as f:
        d = f.describe()
        nc, nr, nl = d["ncols"], d["nrows"], d["nlays"]
        whole = f.read("NO2", when)
        cases = [(1, 1, 1, 1), (nc, nc, nr, nr), (1, nc, nr, nr), (nc - 2, nc, 1, 3), (1, nc, 1, nr)]
        for col0, col1, row0, row1 in cases:
            got = f.read("NO2", when, window=(col0, col1, row0, row1))
            np.testing.assert_array_equal(got, whole[:, row0 - 1:row1, col0 - 1:col1])
            for layer in (1, nl):
                got = f.read("NO2", when, layer=layer, window=(col0, col1, row0, row1))
                np.testing.assert_array_equal(got, whole[layer - 1, row0 - 1:row1, col0 - 1:col1])
        # One cell beyond any edge is the library's to refuse, in its words.
        for window in [(0, 1, 1, 1), (nc, nc + 1, 1, 1), (1, 1, 0, 1), (1, 1, nr, nr + 1), (3, 2, 1, 1)]:
            with pytest.raises(vanta.ReadError, match="Bad window dimension"):
                f.read("NO2", when, window=window)
        with pytest.raises(vanta.ReadError, match="Bad argument LAY1"):
            f.read("NO2", when, layer=nl + 1)


@pytest.mark.parametrize("tstep, expected", [
    (10000, [dt.datetime(2020, 12, 31, 22), dt.datetime(2020, 12, 31, 23), dt.datetime(2021, 1, 1, 0)]),
    (-10000, [dt.datetime(2020, 12, 31, 22), dt.datetime(2020, 12, 31, 23)]),
    (0, []),
])
def test_times_for_positive_negative_and_zero_steps(tmp_path, tstep, expected):
    d = {"ncols": 3, "nrows": 2, "nlays": 1, "tstep": tstep, "start": dt.datetime(2020, 12, 31, 22),
         "grid": {"name": "TINY", "gdtyp": 2, "p_alp": 33.0, "p_bet": 45.0, "p_gam": -97.0, "xcent": -97.0,
                  "ycent": 40.0, "xorig": 0.0, "yorig": 0.0, "xcell": 1000.0, "ycell": 1000.0},
         "vertical": {"vgtyp": 2, "vgtop": 5000.0, "levels": [1.0, 0.9]},
         "variables": [{"name": "A", "units": "ppb", "description": "a"}]}
    path = tmp_path / "steps.nc"
    field = np.arange(6, dtype=np.float32).reshape(1, 2, 3)
    with vanta.create(path, d) as f:
        for i, t in enumerate(expected or [None]):
            f.write("A", t, field + i)
    with vanta.File(path) as f:
        assert f.times == expected
        described = f.describe()
        assert described["tstep"] == tstep
        assert described["step"] == dt.timedelta(hours=tstep // 10000)
        for i, t in enumerate(expected or [None]):
            np.testing.assert_array_equal(f.read("A", t), field + i)


def test_description_in_python_types(sample):
    with vanta.File(sample.conc) as f:
        d = f.describe()
    assert d["start"] == dt.datetime(2015, 7, 19)
    assert d["step"] == dt.timedelta(hours=2) and d["records"] == 13
    assert (d["ncols"], d["nrows"], d["nlays"]) == (40, 30, 6)
    assert d["grid"]["name"] == "SAMPLE_12KM" and d["grid"]["gdtyp"] == 2
    assert d["vertical"]["levels"] == pytest.approx([1.0 - 0.1 * k for k in range(7)])
    assert d["variables"][0] == {"name": "O3", "units": "ppbV", "description": "sample concentration",
                                 "type": "real"}
    assert isinstance(d["created"], dt.datetime)


def test_a_time_the_file_cannot_serve_raises_the_library_s_message(sample):
    with vanta.File(sample.conc) as f:
        with pytest.raises(vanta.ReadError) as caught:
            f.read("O3", dt.datetime(2015, 7, 21))
        assert "WARNING in subroutine vanta.py:INTERPX\nTime step not available for \"O3\"" in str(caught.value)
        with pytest.raises(vanta.ReadError, match="not a variable"):
            f.read("SO2", dt.datetime(2015, 7, 19))
        # The file is still usable after a failure.
        assert f.read("O3", dt.datetime(2015, 7, 19)).shape == (6, 30, 40)


def test_opening_a_missing_file_raises_with_the_library_s_message(tmp_path):
    with pytest.raises(vanta.FileError, match="not available|does not exist|Could not open"):
        vanta.File(tmp_path / "missing.nc")


def test_logical_names_and_paths_open_the_same_file(sample, monkeypatch):
    monkeypatch.setenv("CONC_BY_NAME", str(sample.conc))
    with vanta.File("CONC_BY_NAME") as by_name, vanta.File(sample.conc) as by_path:
        assert by_name.name == "CONC_BY_NAME" and by_path.name != "CONC_BY_NAME"
        t = by_name.times[4]
        np.testing.assert_array_equal(by_name.read("CO", t), by_path.read("CO", t))


def test_log_lines_go_to_python_logging_when_asked(sample, caplog, log_path):
    caplog.set_level(logging.INFO, logger="vanta")
    vanta.log_to_logging(True)
    try:
        with vanta.File(sample.met3d) as f:
            with pytest.raises(vanta.ReadError):
                f.read("ZF", dt.datetime(2016, 1, 1))
    finally:
        vanta.log_to_logging(False)
    messages = [r.getMessage() for r in caplog.records if r.name == "vanta"]
    assert any("WARNING in subroutine" in m for m in messages)
    assert not any(m.startswith("     ") for m in messages)
    # Without the sink, the log file gets the lines again.
    before = os.path.getsize(log_path)
    vanta.File(sample.met3d).close()
    assert os.path.getsize(log_path) > before


def test_steps_as_the_file_holds_them_and_integer_variables(sample, tmp_path):
    with vanta.File(sample.conc) as f:
        steps, o3 = netcdf_steps(sample.conc, "O3")
        day = f.read_steps("O3")
        assert day.dtype == np.float32 and day.shape == o3.shape
        np.testing.assert_array_equal(day, o3)
        np.testing.assert_array_equal(f.read_steps("O3", f.times[4], 3), o3[4:7])
    d = {"ncols": 3, "nrows": 2, "nlays": 1, "tstep": 10000, "start": dt.datetime(2020, 12, 31, 23),
         "variables": [{"name": "N", "units": "1", "type": "int"}, {"name": "D", "units": "1", "type": "double"}]}
    path = tmp_path / "types.nc"
    with vanta.create(path, d) as f:
        for k, t in enumerate([dt.datetime(2020, 12, 31, 23), dt.datetime(2021, 1, 1)]):
            f.write("N", t, np.arange(6, dtype=np.int32).reshape(1, 2, 3) + 1000 * k)
            f.write("D", t, np.full((1, 2, 3), 0.1 + k))
    with vanta.File(path) as f, netCDF4.Dataset(path) as nc:
        n = f.read("N", (2021001, 0))
        assert n.dtype == np.int32 and n.tolist() == nc["N"][1].tolist()
        np.testing.assert_array_equal(f.read_steps("N"), nc["N"][:])
        d_values = f.read("D", (2020366, 233000))           # doubles are interpolated in double
        assert d_values.dtype == np.float64 and np.all(d_values == 0.1 * 0.5 + 1.1 * 0.5)
        with pytest.raises(vanta.ReadError, match="READ3\nTime step not available for \"N\""):
            f.read("N", (2020366, 233000))                  # no interpolation of integers
        with pytest.raises(vanta.ReadError, match="Time step not available"):
            f.read_steps("N", (2021001, 0), 2)
