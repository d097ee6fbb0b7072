"""The grid on a map: the xarray backend gives the projected cell centres
and the grid's projection, pyproj the longitudes and latitudes."""
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
import pyproj
import xarray as xr

ds = xr.open_dataset("../trackprobe/conc.nc", engine="vanta")
o3 = ds["O3"].sel(time="2015-07-19T12:00").isel(layer=0)     # read now: one step, one layer
crs = pyproj.CRS.from_wkt(ds["crs"].attrs["crs_wkt"])
print(crs.coordinate_operation.method_name, "|", ds["crs"].attrs["grid_mapping_name"])

fig, ax = plt.subplots(figsize=(7, 5))
o3.plot(ax=ax, x="x", y="y", cmap="viridis")
# Meridians and parallels of the grid's projection.
to_grid = pyproj.Transformer.from_crs(crs.geodetic_crs, crs, always_xy=True)
for lon in range(-100, -93):
    x, y = to_grid.transform(np.full(50, lon), np.linspace(37, 43, 50))
    ax.plot(x, y, color="white", linewidth=0.5)
for lat in range(38, 43):
    x, y = to_grid.transform(np.linspace(-101, -93, 50), np.full(50, lat))
    ax.plot(x, y, color="white", linewidth=0.5)
ax.set_xlim(ds.x[0] - 6000, ds.x[-1] + 6000)
ax.set_ylim(ds.y[0] - 6000, ds.y[-1] + 6000)
ax.set_title("O3, layer 1, 19 July 2015 12:00 UTC")
fig.tight_layout()
fig.savefig("o3_map.png", dpi=80)
print("wrote o3_map.png")
ds.close()
