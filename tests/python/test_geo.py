"""vanta.grid and vanta.Transform against the grid description file and
PROJ (pyproj)."""
import numpy as np
import pyproj
import pytest

import vanta


def test_grid_reads_the_grid_description_file(sample, monkeypatch):
    monkeypatch.setenv("GRIDDESC", str(sample.griddesc))
    g = vanta.grid("SAMPLE_12KM")
    assert g == {"name": "SAMPLE_12KM", "coordinate_system": "LAM_40N97W", "gdtyp": 2, "p_alp": 33.0,
                 "p_bet": 45.0, "p_gam": -97.0, "xcent": -97.0, "ycent": 40.0, "xorig": -240000.0,
                 "yorig": -180000.0, "xcell": 12000.0, "ycell": 12000.0, "ncols": 40, "nrows": 30, "nthik": 1}
    with pytest.raises(vanta.GridError, match="no grid 'NO_SUCH_GRID'"):
        vanta.grid("NO_SUCH_GRID")


def lambert(parallel1, parallel2, meridian, latitude):
    """Engine parameters of a Lambert conformal conic set-up (packed angles)."""
    p = [0.0] * 15
    p[2:6] = [v * 1e6 for v in (parallel1, parallel2, meridian, latitude)]
    return p


@pytest.mark.parametrize("shape", [(7,), (3, 4), ()])
def test_two_transforms_alternated_give_proj_s_points(shape):
    rng = np.random.default_rng(3)
    lon = rng.uniform(-105.0, -90.0, shape)
    lat = rng.uniform(32.0, 46.0, shape)
    a = vanta.Transform(0, 0, None, 4, 61, lambert(33, 45, -97, 40), 8)
    b = vanta.Transform(0, 0, None, 4, 66, lambert(30, 60, -100, 45), 8)
    for transform, definition in ((a, "+lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40"),
                                  (b, "+lat_1=30 +lat_2=60 +lon_0=-100 +lat_0=45"), (a, None)):
        x, y, status = transform.forward(lon, lat)
        assert x.shape == y.shape == status.shape == np.shape(lon)
        assert not status.any()
        if definition is None:
            definition = "+lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40"
        crs = pyproj.CRS.from_proj4(f"+proj=lcc {definition} +ellps=GRS80 +units=m")
        px, py = pyproj.Transformer.from_crs(crs.geodetic_crs, crs, always_xy=True).transform(lon, lat)
        np.testing.assert_allclose(x, px, atol=1e-3)
        np.testing.assert_allclose(y, py, atol=1e-3)


def test_points_and_set_ups_the_engine_refuses():
    t = vanta.Transform(0, 0, None, 4, 61, lambert(33, 45, -97, 40), 8)
    x, y, status = t.forward([-97.0, -97.0], [40.0, -90.0])   # the south pole has no Lambert point
    assert status[0] == 0 and status[1] != 0
    with pytest.raises(vanta.TransformError, match="status"):
        vanta.Transform(0, 0, None, 4, 61, lambert(33, 45, -97, 40), 99)   # no such spheroid
    with pytest.raises(ValueError):
        t.forward([1.0, 2.0], [1.0])
