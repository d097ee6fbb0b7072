"""The xarray backend: coordinates, the CRS against pyproj and the
library's own projection, lazy window reads, the entry point."""
import datetime as dt
import os
import subprocess

import netCDF4
import numpy as np
import pyproj
import pytest
import xarray as xr

import vanta
from conftest import program
from vanta.xarray_backend import VantaBackendEntrypoint


def packed(degrees):
    """A whole or fractional degree value as the engine's packed DDDMMMSSS.SS."""
    sign = -1 if degrees < 0 else 1
    d = abs(degrees)
    whole = int(d)
    minutes = int((d - whole) * 60)
    seconds = ((d - whole) * 60 - minutes) * 60
    return sign * (whole * 1000000 + minutes * 1000 + seconds)


@pytest.fixture
def dataset(sample):
    ds = xr.open_dataset(sample.conc, engine=VantaBackendEntrypoint)
    yield ds
    ds.close()


def test_coordinates_are_the_cell_centres_times_and_layers(sample, dataset):
    ds = dataset
    np.testing.assert_array_equal(ds.x, -240000.0 + 12000.0 * (np.arange(40) + 0.5))
    np.testing.assert_array_equal(ds.y, -180000.0 + 12000.0 * (np.arange(30) + 0.5))
    with netCDF4.Dataset(sample.conc) as nc:
        flags = nc["TFLAG"][:, 0, :]
        levels = nc.getncattr("VGLVLS")
    expected = [vanta.to_datetime(int(d), int(t)) for d, t in flags]
    assert [dt.datetime.utcfromtimestamp(t.astype("datetime64[s]").astype(int)) for t in ds.time.values] == expected
    np.testing.assert_array_equal(ds.layer, np.arange(1, 7))
    np.testing.assert_allclose(ds.layer_bounds, np.stack([levels[:-1], levels[1:]], axis=1))
    assert ds.layer.attrs["bounds"] == "layer_bounds"
    for name in ("O3", "NO2", "CO"):
        assert ds[name].dims == ("time", "layer", "y", "x")
        assert ds[name].attrs["units"] == "ppbV"
        assert ds[name].attrs["long_name"] == "sample concentration"
        assert ds[name].attrs["grid_mapping"] == "crs"


def test_values_are_netcdf4_s_read_lazily_through_windows(sample, dataset):
    with netCDF4.Dataset(sample.conc) as nc:
        o3 = np.asarray(nc["O3"][:])
    ds = dataset
    assert not ds["O3"].variable._in_memory
    # Record the windows the backend asks the library for.
    file = ds["O3"].variable._data.array.array.array.file
    windows = []
    read_window = file._read_window
    file._read_window = lambda var, when, window, layers: windows.append((var, when, window, layers)) or \
        read_window(var, when, window, layers)
    np.testing.assert_array_equal(ds["O3"].isel(time=5, layer=2, y=slice(3, 5), x=slice(38, None)).values,
                                  o3[5, 2, 3:5, 38:])
    assert windows == [("O3", (2015200, 100000), (39, 40, 4, 5), (3, 3))]
    np.testing.assert_array_equal(ds["O3"].isel(time=3).values, o3[3])
    np.testing.assert_array_equal(ds["O3"].isel(time=slice(2, 9, 3), layer=[0, 5], y=slice(None, None, -1),
                                                x=slice(38, None)).values,
                                  o3[2:9:3][:, [0, 5]][:, :, ::-1][:, :, :, 38:])
    np.testing.assert_array_equal(ds["NO2"].isel(time=1, y=slice(1, None, 7)).values,
                                  np.asarray(netCDF4.Dataset(sample.conc)["NO2"][1, :, 1::7]))
    np.testing.assert_array_equal(ds["O3"].isel(time=-1, layer=2, y=29, x=0).values, o3[-1, 2, 29, 0])
    np.testing.assert_array_equal(ds["CO"].values, np.asarray(netCDF4.Dataset(sample.conc)["CO"][:]))


def test_crs_places_points_as_the_library_s_projection(dataset, sample):
    crs = pyproj.CRS.from_wkt(dataset.crs.attrs["crs_wkt"])
    assert crs == pyproj.CRS.from_cf(dataset.crs.attrs)
    assert dataset.crs.attrs["grid_mapping_name"] == "lambert_conformal_conic"
    assert list(dataset.crs.attrs["standard_parallel"]) == [33.0, 45.0]
    # The library's engine: geographic (0) to Lambert (4) on the grid's set-up
    # and the library's default spheroid (GRS 1980, code 8).
    params = [0.0] * 15
    params[2], params[3], params[4], params[5] = packed(33.0), packed(45.0), packed(-97.0), packed(40.0)
    t = vanta.Transform(0, 0, None, 4, 61, params, 8)
    lon = np.array([-100.5, -97.0, -94.25, -98.6, -96.0])
    lat = np.array([37.0, 40.0, 41.5, 38.9, 39.75])
    x, y, status = t.forward(lon, lat)
    assert status.tolist() == [0] * 5
    px, py = pyproj.Transformer.from_crs(crs.geodetic_crs, crs, always_xy=True).transform(lon, lat)
    np.testing.assert_allclose(x, px, atol=1e-3)
    np.testing.assert_allclose(y, py, atol=1e-3)


def library_projection(tmp_path, gdtyp, values, lon, lat):
    """Points projected by the library's own set-up of the grid's coordinate
    system (the C++ routines in a process of their own)."""
    out = tmp_path / "oracle.txt"
    arguments = [str(v) for v in (gdtyp, *values)] + [str(v) for point in zip(lon, lat) for v in point]
    subprocess.run([program("VANTA_PROJECTION_ORACLE"), str(out), *arguments], capture_output=True, check=True,
                   env=dict(os.environ, LOGFILE=str(tmp_path / "oracle.log")))
    return np.loadtxt(out).T


# Each coordinate system the library projects: GDTYP, P_ALP, P_BET, P_GAM,
# XCENT, YCENT, the CF name, and a region of points (longitudes, latitudes).
GRIDS = [
    (2, (33.0, 45.0, -97.0, -97.0, 40.0), "lambert_conformal_conic", (-110.0, -85.0), (28.0, 50.0)),
    (6, (1.0, 60.0, -98.0, -110.0, 55.0), "polar_stereographic", (-140.0, -60.0), (45.0, 85.0)),
    (7, (20.0, 0.0, -70.0, -75.0, 10.0), "mercator", (-90.0, -60.0), (-10.0, 30.0)),
    (8, (10.0, 0.9996, 15.0, 12.0, 30.0), "transverse_mercator", (10.0, 20.0), (0.0, 40.0)),
    (9, (29.5, 45.5, -96.0, -96.0, 23.0), "albers_conical_equal_area", (-120.0, -75.0), (25.0, 48.0)),
]


@pytest.mark.parametrize("gdtyp, values, cf_name, lons, lats", GRIDS, ids=[g[2] for g in GRIDS])
def test_every_projected_grid_s_crs_places_points_as_the_library_does(tmp_path, gdtyp, values, cf_name, lons,
                                                                       lats):
    p_alp, p_bet, p_gam, xcent, ycent = values
    grid = {"name": "G", "gdtyp": gdtyp, "p_alp": p_alp, "p_bet": p_bet, "p_gam": p_gam, "xcent": xcent,
            "ycent": ycent, "xorig": -50000.0, "yorig": -30000.0, "xcell": 10000.0, "ycell": 10000.0}
    d = {"ncols": 10, "nrows": 6, "nlays": 1, "tstep": 0, "grid": grid, "vertical": {"levels": [1.0, 0.0]},
         "variables": [{"name": "A", "units": "1"}]}
    path = tmp_path / f"grid{gdtyp}.nc"
    with vanta.create(path, d) as f:
        f.write("A", None, np.zeros((1, 6, 10), np.float32))
    with xr.open_dataset(path, engine=VantaBackendEntrypoint) as ds:
        attrs = dict(ds.crs.attrs)
    assert attrs["grid_mapping_name"] == cf_name
    crs = pyproj.CRS.from_wkt(attrs["crs_wkt"])
    assert crs == pyproj.CRS.from_cf(attrs)
    # Points the library's single precision holds exactly (quarter degrees).
    lon, lat = np.meshgrid(np.linspace(*lons, 5), np.linspace(*lats, 5))
    lon, lat = lon.ravel(), lat.ravel()
    x, y = library_projection(tmp_path, gdtyp, values, lon, lat)
    px, py = pyproj.Transformer.from_crs(crs.geodetic_crs, crs, always_xy=True).transform(lon, lat)
    np.testing.assert_allclose(px, x, atol=1.0)
    np.testing.assert_allclose(py, y, atol=1.0)


def test_a_time_independent_file_has_no_time_axis(sample):
    with xr.open_dataset(sample.grid2d, engine=VantaBackendEntrypoint) as ds:
        assert "time" not in ds.dims
        assert ds["HT"].dims == ("layer", "y", "x")
        with netCDF4.Dataset(sample.grid2d) as nc:
            np.testing.assert_array_equal(ds["HT"].values, np.asarray(nc["HT"][0]))


def test_the_entry_point_is_in_the_package_metadata():
    from importlib.metadata import entry_points
    names = {e.name: e.value for e in entry_points(group="xarray.backends")}
    assert names.get("vanta") == "vanta.xarray_backend:VantaBackendEntrypoint"
