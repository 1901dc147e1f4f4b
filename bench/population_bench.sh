#!/usr/bin/env bash
# Whole commands, timed in one run of this script: a population of 1000 cells grown by
# arborist-population -j 1 against the shell loop of the same 1000 arborist runs (each with
# its own -s, its output named with -o and its console text in a log, as the population
# writes them), for examples/small_cell.prm (-H -T) and examples/motoneuron.prm (-M -T);
# and -j 2 against -j 1, beside two -j 1 halves run at once (the most two processes get from
# the machine at the time). The commands take turns, REPEATS times each, so that a machine that
# slows down or speeds up during the run weighs on all of them alike; the figures are the
# minimum wall time of each command, and the ratios are those of the minimums. On a machine
# shared with other work the wall times say little about -j 2, which needs both cores free:
# the processor time of each command (user and system, of all its processes) is given too,
# the minimum of the runs, as what the command costs whatever else runs.
#   bench/population_bench.sh [BUILD-FOLDER] [REPEATS] [CELLS]   (defaults: build 5 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
repeats=${2:-5}
cells=${3:-1000}
arborist=$build/src/arborist
population=$build/src/arborist-population
examples=$PWD/examples
# On the disk of /tmp, where a population usually goes; ARBORIST_BENCH_FOLDER=/dev/shm
# measures in memory.
work=$(mktemp -d "${ARBORIST_BENCH_FOLDER:-/tmp}/arborist-population-bench.XXXXXX")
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
# Two -j 1 populations of half the cells each, at the same time: what this machine gives two
# processes at the moment, the most that -j 2 can reach.
halves() {  # model parameter-file
  local half=$((cells / 2))
  "$population" -q -j 1 -n "$half" --out "$work/run/a" -- "$1" -T "$2" &
  "$population" -q -j 1 --first $((half + 1)) -n $((cells - half)) --out "$work/run/b" -- "$1" -T "$2"
  wait
}

# The processor seconds (user and system) of the processes this shell has waited for.
children_seconds() {
  times >"$work/times"  # in this shell: a subshell would count its own children
  awk 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.4f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$work/times"
}

declare -A best best_cpu
keep_smaller() {  # array-name key value
  local -n table=$1
  if [ -z "${table[$2]:-}" ] || awk -v s="$3" -v b="${table[$2]}" 'BEGIN { exit !(s < b) }'; then
    table[$2]=$3
  fi
}
timed() {  # name command...
  rm -rf "$work/run"
  mkdir -p "$work/run"
  local cpu_start start=$EPOCHREALTIME
  children_seconds >"$work/cpu_start"
  cpu_start=$(<"$work/cpu_start")
  "${@:2}"
  keep_smaller best "$1" "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')"
  children_seconds >"$work/cpu_end"
  keep_smaller best_cpu "$1" "$(awk -v a="$cpu_start" -v b="$(<"$work/cpu_end")" 'BEGIN { printf "%.4f", b - a }')"
}
ratio() { local -n table=$1; awk -v a="${table[$2]}" -v b="${table[$3]}" 'BEGIN { printf "%.2f", a / b }'; }

echo "population_bench: $cells cells, $repeats runs of each command, $(nproc) cores; minimum wall seconds"
for ((run = 1; run <= repeats; ++run)); do
  timed small_loop loop -H "$examples/small_cell.prm"
  timed small_j1 population 1 -H "$examples/small_cell.prm"
  timed small_j2 population 2 -H "$examples/small_cell.prm"
  timed small_halves halves -H "$examples/small_cell.prm"
  timed moto_loop loop -M "$examples/motoneuron.prm"
  timed moto_j1 population 1 -M "$examples/motoneuron.prm"
  timed moto_j2 population 2 -M "$examples/motoneuron.prm"
  timed moto_halves halves -M "$examples/motoneuron.prm"
done
printf '%-22s %8s %8s %8s %8s %11s %8s %8s\n' "" "loop" "-j 1" "-j 2" "halves" "cpu: loop" "-j 1" "-j 2"
for name in small moto; do
  label="small_cell.prm -H -T"
  [ "$name" = moto ] && label="motoneuron.prm -M -T"
  printf '%-22s %8s %8s %8s %8s %11s %8s %8s\n' "$label" "${best[${name}_loop]}" "${best[${name}_j1]}" \
    "${best[${name}_j2]}" "${best[${name}_halves]}" \
    "${best_cpu[${name}_loop]}" "${best_cpu[${name}_j1]}" "${best_cpu[${name}_j2]}"
done
for name in small moto; do
  label=small_cell target=5
  [ "$name" = moto ] && label=motoneuron target=2
  echo "$label: -j 1 is $(ratio best ${name}_loop ${name}_j1)x faster than the loop (target ${target}x; processor time $(ratio best_cpu ${name}_loop ${name}_j1)x); -j 2 is $(ratio best ${name}_j1 ${name}_j2)x faster than -j 1 (target 1.6x on two free cores; two -j 1 halves at once: $(ratio best ${name}_j1 ${name}_halves)x; processor time of -j 2 over -j 1: $(ratio best_cpu ${name}_j2 ${name}_j1))"
done
