"""Sample the model along the observation track, in this process, and
compare the observed with the modelled values."""
import vanta

table = vanta.trackprobe(
    gname="SAMPLE_12KM", input_data="../trackprobe/observations.txt", numberobs=2, nlayers=6, tzone=6,
    aglopt=0, vora_conc="../trackprobe/conc.nc", metcro_3d="../trackprobe/met3d.nc",
    gridcro_2d="../trackprobe/grid2d.nc", GRIDDESC="../trackprobe/GRIDDESC", output="table.csv")
print(table.attrs["summary"])
own = table.iloc[12::25]                                     # each block's own cell
print(own[["UTC", "LAT", "LONG", "OBSLAY", "OBS1", "MODEL", "SPECNAME"]].head(6).to_string(index=False))

stats = vanta.pairs("table.csv", species={"O3": 1, "NO2": 2})
print(stats[["species", "pairs", "mean_obs", "mean_model", "mb", "rmse", "r"]].to_string(index=False))
