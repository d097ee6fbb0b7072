"""xarray backend: xr.open_dataset(path, engine="vanta").

The Dataset has the file's variables on (time, layer, y, x), read lazily
through the library: whole steps as the file holds them (consecutive steps
in one read), windows of fewer cells through interpx (only the asked-for
columns, rows, layers and steps are read); a `time` coordinate from the file's
steps, `layer` with its boundaries (`layer_bounds` from VGLVLS), `x` and `y`
the projected coordinates of the cell centres in metres (degrees on a
longitude/latitude grid), every variable with `units` and `long_name`, and
the grid's projection as the CF grid-mapping variable `crs` with its WKT
(built by pyproj), so that xarray, cartopy and GDAL-aware tools put the
data on a map.  The file's global description is in the attributes.
"""
import os

import numpy as np
import xarray as xr
from xarray.backends import BackendArray, BackendEntrypoint
from xarray.core import indexing

import vanta
from vanta import _vanta

# The library's standard spheroids (codes of the engine's table) as PROJ
# names; the engine's default, GRS 1980, is code 8.
_SPHEROIDS = {0: "clrk66", 1: "clrk80", 2: "bessel", 3: "aust_SA", 4: "intl", 5: "WGS72", 6: "evrst30",
              7: "WGS66", 8: "GRS80", 9: "airy", 10: "mod_airy", 11: "fschr60m", 12: "WGS84"}


def _figure():
    """The earth figure of the library's projections as PROJ parameters
    (VANTA_ISPH: a standard spheroid's code, a sphere's radius, or the two
    axes in metres)."""
    text = os.environ.get("VANTA_ISPH", "").replace(",", " ").split()
    if not text:
        return "+ellps=GRS80"
    values = [float(v) for v in text]
    if len(values) == 1 and values[0] < 100 and int(values[0]) in _SPHEROIDS:
        return f"+ellps={_SPHEROIDS[int(values[0])]}"
    if len(values) == 1:
        return f"+R={values[0]!r}"
    return f"+a={values[0]!r} +b={values[1]!r}"


def crs_of(grid):
    """The pyproj CRS of a grid description (File.describe()["grid"]), or
    None for a coordinate system the package does not map.

    The values mean what the library's projection set-ups take: the conic
    systems (Lambert 2, Albers 9) have their standard parallels in P_ALP
    and P_BET, the central meridian in P_GAM and the latitude of origin in
    YCENT; polar stereographic (6) the pole in P_ALP (+1 or -1), the
    latitude of true scale in P_BET and the central meridian in P_GAM;
    equatorial Mercator (7) the latitude of true scale in P_ALP; transverse
    Mercator (8) the latitude of origin in P_ALP and the scale factor in
    P_BET; and for these three XCENT, YCENT are the longitude and latitude
    of the point whose map coordinates are (0, 0).
    """
    import pyproj
    g = grid
    gdtyp = g["gdtyp"]
    if gdtyp == 1:
        return pyproj.CRS.from_proj4(f"+proj=longlat {_figure()} +no_defs +type=crs")
    if gdtyp in (2, 9):
        name = "lcc" if gdtyp == 2 else "aea"
        return _projected(f"+proj={name} +lat_1={g['p_alp']!r} +lat_2={g['p_bet']!r} +lat_0={g['ycent']!r} "
                          f"+lon_0={g['p_gam']!r}")
    if gdtyp == 6:
        # The pole's sign goes to the latitude of true scale.
        true_scale = -g["p_bet"] if g["p_alp"] < 0 else g["p_bet"]
        pole = -90.0 if true_scale < 0 else 90.0
        base = f"+proj=stere +lat_0={pole!r} +lat_ts={true_scale!r} +lon_0={g['p_gam']!r}"
    elif gdtyp == 7:
        base = f"+proj=merc +lat_ts={g['p_alp']!r} +lon_0={g['p_gam']!r}"
    elif gdtyp == 8:
        base = f"+proj=tmerc +lat_0={g['p_alp']!r} +lon_0={g['p_gam']!r} +k={g['p_bet']!r}"
    else:
        return None
    # (XCENT, YCENT) is the origin: the false easting and northing that take
    # it to (0, 0).
    unshifted = _projected(base)
    x, y = pyproj.Transformer.from_crs(unshifted.geodetic_crs, unshifted, always_xy=True).transform(
        g["xcent"], g["ycent"])
    return _projected(f"{base} +x_0={-x!r} +y_0={-y!r}")


def _projected(definition):
    import pyproj
    return pyproj.CRS.from_proj4(f"{definition} {_figure()} +units=m +no_defs +type=crs")


class VantaArray(BackendArray):
    """One variable of an open file, read on demand through windows."""

    def __init__(self, file, name, shape, dtype, times):
        self.file = file
        self.name = name
        self.shape = shape
        self.dtype = dtype
        self.times = times  # (YYYYDDD, HHMMSS) of each step; [(0, 0)] without a time axis

    def __getitem__(self, key):
        return indexing.explicit_indexing_adapter(key, self.shape, indexing.IndexingSupport.BASIC, self._read)

    def _read(self, key):
        # Basic indexing: an int or a slice per dimension (time, layer, y, x).
        ranges, squeeze = [], []
        for axis, k in enumerate(key):
            if isinstance(k, (int, np.integer)):
                k = slice(int(k), int(k) + 1)
                squeeze.append(axis)
            start, stop, step = k.indices(self.shape[axis])
            ranges.append((start, stop, step))
        (t0, t1, ts), (l0, l1, ls), (r0, r1, rs), (c0, c1, cs) = ranges
        sizes = [len(range(*r)) for r in ranges]
        out = np.empty(sizes, self.dtype)
        lays, rows, cols = range(l0, l1, ls), range(r0, r1, rs), range(c0, c1, cs)
        whole_grid = sizes[1:] == list(self.shape[1:]) and ls == rs == cs == 1
        if all(sizes) and (whole_grid or self.dtype == np.int32):
            # Whole steps (or an integer variable, which has no window
            # reads): the steps as the file holds them, consecutive ones in
            # one read straight into the array; cells taken in numpy.
            if ts == 1:
                steps = self.file._read_steps(self.name, *self.times[t0], sizes[0])
            else:
                steps = np.stack([self.file._read_steps(self.name, *self.times[t], 1)[0] for t in range(t0, t1, ts)])
            out = steps if whole_grid else steps[:, l0:l1:ls, r0:r1:rs, c0:c1:cs]
        elif all(sizes):
            # A window of the cells asked for, one interpolating read per
            # step; steps within it are taken in numpy.
            window = (min(cols) + 1, max(cols) + 1, min(rows) + 1, max(rows) + 1)
            lay_span = (min(lays) + 1, max(lays) + 1)
            for i, t in enumerate(range(t0, t1, ts)):
                block = self.file._read_window(self.name, self.times[t], window, lay_span)
                out[i] = self._take(block, lays, rows, cols, lay_span, window)
        return out.squeeze(axis=tuple(squeeze)) if squeeze else out

    @staticmethod
    def _take(block, lays, rows, cols, lay_span, window):
        li = [l - (lay_span[0] - 1) for l in lays]
        ri = [r - (window[2] - 1) for r in rows]
        ci = [c - (window[0] - 1) for c in cols]
        return block[np.ix_(li, ri, ci)]


class _LazyFile(vanta.File):
    """A vanta.File with the window read the backend needs."""

    def _read_window(self, var, when, window, layers):
        col0, col1, row0, row1 = window
        lay0, lay1 = layers
        out = np.empty((lay1 - lay0 + 1, row1 - row0 + 1, col1 - col0 + 1), vanta._DTYPES[self._types[var]])
        jdate, jtime = when
        if not _vanta.interpx(self.name, var, col0, col1, row0, row1, lay0, lay1, jdate, jtime, out):
            vanta._fail(vanta.ReadError, f"cannot read {var} of {self.source!r} at {jdate}:{jtime:06d}")
        return out


def open_vanta_dataset(path, drop_variables=None):
    """The Dataset of a file of the store (see the module's description)."""
    f = _LazyFile(path)
    d = f.describe()
    g = d["grid"]
    nlays, nrows, ncols = d["nlays"], d["nrows"], d["ncols"]
    times = f.times
    steps = [vanta.from_datetime(t) for t in times] or [(0, 0)]
    has_time = bool(times)

    x = g["xorig"] + (np.arange(ncols) + 0.5) * g["xcell"]
    y = g["yorig"] + (np.arange(nrows) + 0.5) * g["ycell"]
    geographic = g["gdtyp"] == 1
    coords = {
        "x": ("x", x, {"standard_name": "longitude" if geographic else "projection_x_coordinate",
                       "units": "degrees_east" if geographic else "m", "long_name": "cell centre x"}),
        "y": ("y", y, {"standard_name": "latitude" if geographic else "projection_y_coordinate",
                       "units": "degrees_north" if geographic else "m", "long_name": "cell centre y"}),
        "layer": ("layer", np.arange(1, nlays + 1, dtype=np.int32),
                  {"long_name": "model layer", "bounds": "layer_bounds"}),
    }
    levels = np.asarray(d["vertical"]["levels"][:nlays + 1], dtype=np.float64)
    data_vars = {}
    if len(levels) == nlays + 1:
        data_vars["layer_bounds"] = (("layer", "nv"), np.stack([levels[:-1], levels[1:]], axis=1),
                                     {"long_name": "layer boundaries (VGLVLS)", "vgtyp": d["vertical"]["vgtyp"],
                                      "vgtop": d["vertical"]["vgtop"]})
    if has_time:
        coords["time"] = ("time", np.array(times, dtype="datetime64[ns]"), {"standard_name": "time"})

    crs = crs_of(g)
    if crs is not None:
        attrs = crs.to_cf()
        attrs["crs_wkt"] = crs.to_wkt()
        attrs["spatial_ref"] = attrs["crs_wkt"]
        data_vars["crs"] = ((), np.int32(0), attrs)

    dims = ("time", "layer", "y", "x") if has_time else ("layer", "y", "x")
    for v in d["variables"]:
        if drop_variables and v["name"] in drop_variables:
            continue
        dtype = vanta._DTYPES[vanta._TYPE_CODES[v["type"]]]
        shape = (len(steps), nlays, nrows, ncols)
        array = indexing.LazilyIndexedArray(VantaArray(f, v["name"], shape, dtype, steps))
        variable = xr.Variable(("time",) + dims[-3:], array)
        if not has_time:
            variable = variable.isel(time=0)
        attrs = {"units": v["units"], "long_name": v["description"] or v["name"], "var_desc": v["description"]}
        if crs is not None:
            attrs["grid_mapping"] = "crs"
        variable.attrs.update(attrs)
        data_vars[v["name"]] = variable

    global_attrs = {
        "ftype": d["ftype"], "tstep": d["tstep"], "gdnam": g["name"], "gdtyp": g["gdtyp"],
        "p_alp": g["p_alp"], "p_bet": g["p_bet"], "p_gam": g["p_gam"], "xcent": g["xcent"], "ycent": g["ycent"],
        "xorig": g["xorig"], "yorig": g["yorig"], "xcell": g["xcell"], "ycell": g["ycell"],
        "description": "\n".join(d["description"]), "Conventions": "CF-1.8",
    }
    ds = xr.Dataset(data_vars, coords=coords, attrs=global_attrs)
    ds.set_close(f.close)
    return ds


class VantaBackendEntrypoint(BackendEntrypoint):
    """Opens the files of the vanta store (netCDF in its layout, "BIN:"
    native binary files, lists of paths as file lists) with the library."""

    description = "Gridded files of the vanta library (netCDF layout, native binary, file lists)"
    open_dataset_parameters = ("filename_or_obj", "drop_variables")

    def open_dataset(self, filename_or_obj, *, drop_variables=None):
        return open_vanta_dataset(filename_or_obj, drop_variables=drop_variables)

    def guess_can_open(self, filename_or_obj):
        # The layout is netCDF: never claim a file without being asked.
        return False
