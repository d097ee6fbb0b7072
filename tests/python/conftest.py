"""Fixtures of the Python package's tests: the sample model day that
make_sample writes through the library, and the programs to compare with.

ctest runs these with PYTHONPATH at the build tree's package and the
programs' paths in VANTA_TRACKPROBE_EXE, VANTA_TOOL_EXE, VANTA_MAKE_SAMPLE
and VANTA_INTERP_ORACLE.
"""
import os
import pathlib
import subprocess

import pytest


def program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set (run through ctest)")
    return path


@pytest.fixture(scope="session")
def log_path(tmp_path_factory):
    """The library's log: one file for the whole session, since the library
    opens its log once per process."""
    folder = tmp_path_factory.mktemp("log")
    os.environ["LOGFILE"] = str(folder / "vanta.log")
    os.environ["EXECUTION_ID"] = "pytest"
    os.environ["SCENFILE"] = str(folder / "no-scenario")
    return folder / "vanta.log"


@pytest.fixture(autouse=True)
def working_folder(tmp_path, monkeypatch, log_path):
    """Each test in its own working folder."""
    monkeypatch.chdir(tmp_path)


class Sample:
    """The files of make_sample: concentrations (conc.nc: O3, NO2, CO every
    two hours), layer tops (met3d.nc, hourly), terrain (grid2d.nc,
    time-independent), the grid description and the observation track."""

    def __init__(self, folder):
        self.folder = folder
        self.conc = folder / "conc.nc"
        self.met3d = folder / "met3d.nc"
        self.grid2d = folder / "grid2d.nc"
        self.griddesc = folder / "GRIDDESC"
        self.track = folder / "track.txt"

    def env(self):
        return {"vora_conc": str(self.conc), "metcro_3d": str(self.met3d), "gridcro_2d": str(self.grid2d),
                "GRIDDESC": str(self.griddesc)}


@pytest.fixture(scope="session")
def sample(tmp_path_factory):
    folder = tmp_path_factory.mktemp("sample")
    s = Sample(folder)
    env = dict(os.environ, LOGFILE=str(folder / "make_sample.log"), **s.env())
    subprocess.run([program("VANTA_MAKE_SAMPLE"), str(s.griddesc), str(s.track)], cwd=folder, env=env,
                   check=True, capture_output=True)
    return s
