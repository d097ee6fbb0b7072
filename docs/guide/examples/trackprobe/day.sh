# One task of a job array: trackprobe on one day's observations.
#   sh day.sh            the task number comes from the scheduler's array
#                        index (SLURM_ARRAY_TASK_ID, PBS_ARRAY_INDEX) or TASK
# Task N takes the N-th day of days.txt; the day's observations are
# obs/DAY.txt, its table tables/DAY.csv, its log and summary logs/DAY.*.
set -eu
task=${TASK:-${SLURM_ARRAY_TASK_ID:-${PBS_ARRAY_INDEX:?no task number}}}
day=$(sed -n "${task}p" days.txt)
[ -n "$day" ] || { echo "day.sh: no day $task in days.txt" >&2; exit 2; }
. ./settings.sh
# Where each day has model files of its own, name them here, e.g.
# export vora_conc=model/conc.$day.nc metcro_3d=model/met3d.$day.nc
export OBSERVATIONS=obs/$day.txt TABLE=tables/$day.csv
mkdir -p tables logs
rm -f "logs/$day.log"
LOGFILE=logs/$day.log trackprobe > "logs/$day.out" 2> "logs/$day.err"
