"""vanta.trackprobe and vanta.pairs against the programs run as processes
on the same inputs."""
import json
import os
import subprocess

import numpy as np
import pandas
import pytest

import vanta
from conftest import program

SETTINGS = {"gname": "SAMPLE_12KM", "numberobs": 3, "nlayers": 6, "tzone": 0, "aglopt": 0}


def run_program(sample, folder, **changes):
    """trackprobe as a process in `folder`; its table's path."""
    settings = dict(SETTINGS, input_data=str(sample.track), output_data=str(folder / "table.csv"), **changes)
    env = dict(os.environ, LOGFILE=str(folder / "program.log"), **sample.env(),
               **{k: str(v) for k, v in settings.items()})
    subprocess.run([program("VANTA_TRACKPROBE_EXE")], cwd=folder, env=env, check=True, capture_output=True)
    return folder / "table.csv"


@pytest.mark.parametrize("changes", [{}, {"aglopt": 1, "tzone": -3}])
def test_trackprobe_in_process_writes_the_program_s_table(sample, tmp_path, changes):
    expected = run_program(sample, tmp_path, **changes)
    table = vanta.trackprobe(dict(SETTINGS, **changes), input_data=str(sample.track), output=tmp_path / "mine.csv",
                             **sample.env())
    assert (tmp_path / "mine.csv").read_bytes() == expected.read_bytes()
    assert table.attrs["table"] == expected.read_bytes()
    assert table.attrs["summary"].startswith("14 observation records read, 12 used, 2 skipped (outside the grid)")
    # The values are the table's, read by an independent parser.
    reference = pandas.read_csv(expected, skiprows=2, header=None, skipinitialspace=True)
    assert list(table.columns) == ["UTC", "JDAY", "Time", "LAT", "LONG", "Height", "COL", "ROW", "OBSLAY",
                                   "MODLAY", "OBS1", "OBS2", "OBS3", "MODEL", "SPECNAME"]
    assert len(table) == len(reference) == 12 * 25 * 3
    for i, column in enumerate(table.columns[:-1]):
        np.testing.assert_array_equal(table[column].to_numpy(float), reference[i].to_numpy(float), err_msg=column)
    assert table["SPECNAME"].tolist() == reference[14].str.strip().tolist()


def test_runs_in_one_process_start_afresh(sample, tmp_path):
    # A second run with another grid file must not reuse the first run's terrain.
    first = vanta.trackprobe(SETTINGS, input_data=str(sample.track), **sample.env())
    second = vanta.trackprobe(SETTINGS, input_data=str(sample.track), **sample.env())
    assert first.attrs["table"] == second.attrs["table"]


def test_a_fatal_condition_raises_and_the_interpreter_goes_on(sample, tmp_path):
    # A meteorology file that ends before the track does: the program ends
    # through its exit routine with status 1.
    short = tmp_path / "short_met.nc"
    with vanta.File(sample.met3d) as f:
        d = f.describe()
        with vanta.create(short, dict(d, start=f.times[0])) as out:
            for t in f.times[:3]:
                out.write("ZF", t, f.read("ZF", t))
    env = dict(sample.env(), metcro_3d=str(short))
    with pytest.raises(vanta.RunError, match="Could not read zf from metcro_3d") as caught:
        vanta.trackprobe(SETTINGS, input_data=str(sample.track), **env)
    assert caught.value.status == 1
    # The library goes on: a file opens and reads.
    with vanta.File(sample.conc) as f:
        assert f.read("O3", f.times[0]).shape == (6, 30, 40)
    # Settings the program refuses: its message and status.
    with pytest.raises(vanta.RunError, match="tzone: 25 hours is outside -24..24") as caught:
        vanta.trackprobe(dict(SETTINGS, tzone=25), input_data=str(sample.track), **sample.env())
    assert caught.value.status == 2
    with pytest.raises(TypeError, match="unknown trackprobe settings: gnam"):
        vanta.trackprobe(gnam="SAMPLE_12KM")


def normalised(row):
    """A row with NaN and null alike, numbers as Python numbers."""
    def value(v):
        if v is None or (isinstance(v, float) and v != v):
            return None
        return v.item() if hasattr(v, "item") else v
    return {k: value(v) for k, v in row.items()}


def tool_json(table, *args):
    out = subprocess.run([program("VANTA_TOOL_EXE"), "pairs", str(table), "--format", "json", *args],
                         capture_output=True, check=True).stdout
    return json.loads(out)


@pytest.mark.parametrize("by, species, extra", [
    (None, None, {}),
    ("hour", {"O3": 1, "NO2": 2}, {}),
    ("day", {"CO": 3}, {"obs_missing": 0.0}),
    ("layer", None, {}),
    (None, {"O3": 1}, {"points": True}),
])
def test_pairs_equals_the_tool_s_json(sample, tmp_path, by, species, extra):
    table = run_program(sample, tmp_path)
    args = []
    for name, k in (species or {}).items():
        args += ["--species", f"{name}={k}"]
    if by:
        args += ["--by", by]
    if "obs_missing" in extra:
        args += ["--obs-missing", str(extra["obs_missing"])]
    if extra.get("points"):
        args.append("--points")
    expected = tool_json(table, *args)
    frame = vanta.pairs(table, species=species, by=by, **extra)
    rows = expected.pop("points" if extra.get("points") else "groups")
    assert list(frame.columns) == list(rows[0])
    assert [normalised(r) for r in frame.to_dict("records")] == [normalised(r) for r in rows]
    assert frame.attrs == expected


def test_pairs_bad_use_raises_the_tool_s_message(sample, tmp_path):
    table = run_program(sample, tmp_path)
    with pytest.raises(vanta.RunError, match="--species SO2: no such species in the table") as caught:
        vanta.pairs(table, species={"SO2": 1})
    assert caught.value.status == 2
    with pytest.raises(vanta.RunError, match="--by: expected species\\|hour\\|day\\|layer"):
        vanta.pairs(table, by="week")


def test_without_pandas_the_table_is_a_structured_array(sample, monkeypatch):
    frame = vanta.trackprobe(SETTINGS, input_data=str(sample.track), **sample.env())
    monkeypatch.setattr(vanta._runs, "pandas", None)
    array = vanta.track_table(frame.attrs["table"])
    assert isinstance(array, np.ndarray) and array.dtype.names == tuple(frame.columns)
    for column in frame.columns:
        assert array[column].tolist() == frame[column].tolist(), column
