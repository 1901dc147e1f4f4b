#!/usr/bin/env bash
# Whole commands, timed in one run of this script: a population of 1000 cells grown by
# arborist-population -j 1 against the shell loop of the same 1000 arborist runs (each with
# its own -s, its output named with -o and its console text in a log, as the population
# writes them), for examples/small_cell.prm (-H -T) and examples/motoneuron.prm (-M -T);
# and -j 2 against -j 1. The commands take turns, REPEATS times each, so that a machine that
# slows down or speeds up during the run weighs on all of them alike; the figures are the
# minimum wall time of each command, and the ratios are those of the minimums.
#   bench/population_bench.sh [BUILD-FOLDER] [REPEATS] [CELLS]   (defaults: build 5 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
repeats=${2:-5}
cells=${3:-1000}
arborist=$build/src/arborist
population=$build/src/arborist-population
examples=$PWD/examples
base=/tmp
[ -d /dev/shm ] && base=/dev/shm  # the figures are the programs', not the disk's
work=$(mktemp -d "$base/arborist-population-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

loop() {  # model parameter-file
  local i
  for ((i = 1; i <= cells; ++i)); do
    "$arborist" -s "$i" -o "$work/run/cell_$i.swc" "$1" -T "$2" >"$work/run/cell_$i.log" 2>&1
  done
}
population() {  # jobs model parameter-file
  "$population" -q -j "$1" -n "$cells" --out "$work/run" -- "$2" -T "$3"
}

declare -A best
timed() {  # name command...
  rm -rf "$work/run"
  mkdir -p "$work/run"
  local start=$EPOCHREALTIME
  "${@:2}"
  local seconds
  seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
  if [ -z "${best[$1]:-}" ] || awk -v s="$seconds" -v b="${best[$1]}" 'BEGIN { exit !(s < b) }'; then
    best[$1]=$seconds
  fi
}
ratio() { awk -v a="${best[$1]}" -v b="${best[$2]}" 'BEGIN { printf "%.2f", a / b }'; }

echo "population_bench: $cells cells, $repeats runs of each command, $(nproc) cores; minimum wall seconds"
for ((run = 1; run <= repeats; ++run)); do
  timed small_loop loop -H "$examples/small_cell.prm"
  timed small_j1 population 1 -H "$examples/small_cell.prm"
  timed small_j2 population 2 -H "$examples/small_cell.prm"
  timed moto_loop loop -M "$examples/motoneuron.prm"
  timed moto_j1 population 1 -M "$examples/motoneuron.prm"
  timed moto_j2 population 2 -M "$examples/motoneuron.prm"
done
printf '%-44s %9s %9s %9s\n' "" "loop" "-j 1" "-j 2"
printf '%-44s %9s %9s %9s\n' "small_cell.prm -H -T" "${best[small_loop]}" "${best[small_j1]}" "${best[small_j2]}"
printf '%-44s %9s %9s %9s\n' "motoneuron.prm -M -T" "${best[moto_loop]}" "${best[moto_j1]}" "${best[moto_j2]}"
echo "small_cell: -j 1 is $(ratio small_loop small_j1)x faster than the loop (target 5x); -j 2 is $(ratio small_j1 small_j2)x faster than -j 1"
echo "motoneuron: -j 1 is $(ratio moto_loop moto_j1)x faster than the loop (target 2x); -j 2 is $(ratio moto_j1 moto_j2)x faster than -j 1 (target 1.6x on two cores)"
