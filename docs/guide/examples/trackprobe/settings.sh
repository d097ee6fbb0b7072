# trackprobe settings for the sample model day: ". ./settings.sh" in this folder.
# The model files: logical names whose values are the paths.
export vora_conc=conc.nc      # concentrations: every variable is sampled
export metcro_3d=met3d.nc     # layer-top heights ZF, metres above ground
export gridcro_2d=grid2d.nc   # terrain height HT, metres above sea level
# The grid description file, and the grid of the model files in it.
export GRIDDESC=GRIDDESC
export gname=SAMPLE_12KM
# Observations in, table out: logical names, and the variables holding their paths.
export input_data=OBSERVATIONS OBSERVATIONS=observations.txt
export output_data=TABLE TABLE=table.csv
export numberobs=2            # observed values after HEIGHT on every record
export nlayers=6              # model layers searched for each height
export tzone=6                # local standard time is UTC - 6 hours; JDAY is the local date
export aglopt=0               # 0: HEIGHT above sea level; 1: above ground
