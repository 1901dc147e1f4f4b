#!/usr/bin/env bash
# A population on a Slurm cluster: each task of a job array grows one slice of it.
#
#   sbatch --array=0-$((T-1)) population-slurm.sh N C DIR [POPULATION-OPTIONS] -- ARBORIST-ARGUMENTS...
#   sbatch --dependency=afterany:JOB population-slurm.sh --merge DIR
#
# Task t grows the cells t*C+1 .. (t+1)*C, the last task stopping at cell N, with
#   arborist-population --first (t*C+1) -n C -j (its cores) -q --out DIR [POPULATION-OPTIONS] -- ARGS
# into DIR, a folder every node sees; T is N/C rounded up. Each slice keeps its rows in a
# manifest of its own; the --merge step joins them into DIR/manifest.csv. A task that is run
# again (requeued) grows only the cells of its slice that are not done. The files are those
# of one run on one machine. arborist-population is taken from PATH, or from
# $ARBORIST_POPULATION when set.
#SBATCH --job-name=arborist-population
#SBATCH --output=arborist-population-%A_%a.out
set -euo pipefail
population=${ARBORIST_POPULATION:-arborist-population}

if [ "${1:-}" = --merge ]; then
  [ $# -eq 2 ] || { echo "population-slurm.sh: --merge takes the population's folder" >&2; exit 1; }
  exec "$population" --merge "$2"
fi

if [ $# -lt 4 ]; then
  echo "usage: sbatch --array=0-(T-1) population-slurm.sh N C DIR [POPULATION-OPTIONS] -- ARBORIST-ARGUMENTS..." >&2
  exit 1
fi
cells=$1
per_task=$2
folder=$3
shift 3
for number in "$cells" "$per_task"; do
  [[ $number =~ ^[1-9][0-9]*$ ]] || { echo "population-slurm.sh: N and C must be whole numbers of 1 or more, not '$number'" >&2; exit 1; }
done
[ -n "${SLURM_ARRAY_TASK_ID:-}" ] || { echo "population-slurm.sh: run it as a job array: sbatch --array=0-(T-1) ..." >&2; exit 1; }

first=$((SLURM_ARRAY_TASK_ID * per_task + 1))
if [ "$first" -gt "$cells" ]; then
  echo "population-slurm.sh: task $SLURM_ARRAY_TASK_ID starts at cell $first, after the last cell $cells: nothing to grow"
  exit 0
fi
count=$((cells - first + 1 < per_task ? cells - first + 1 : per_task))
exec "$population" --first "$first" -n "$count" -j "${SLURM_CPUS_PER_TASK:-1}" -q --out "$folder" "$@"
