#!/usr/bin/env bash
# A population through GNU parallel, as the README's recipe gives it: slices of 25 cells
# handed to two hosts, both this machine (":" twice), then the merge. Every file must equal
# that of a run on one machine.
#   test_parallel.sh BUILD-FOLDER SOURCE-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
population=$build/src/arborist-population
parameters=$source/examples/small_cell.prm

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "parallel: $*" >&2
  exit 1
}
mkdir -p "$work/parallel" "$work/local"

cd "$work/parallel"
started=$(date +%s.%N)
seq 0 3 | parallel --will-cite -S :,: --workdir . --halt now,fail=1 \
  "$population" -q --first '{= $_ = $_ * 25 + 1 =}' -n 25 -j 1 --out cells --seed 11 -- -H -T "$parameters" ||
  fail "a slice failed"
"$population" --merge cells || fail "the merge failed"
finished=$(date +%s.%N)

cd "$work/local"
"$population" -q -n 100 --seed 11 --out cells -- -H -T "$parameters" || fail "the one-machine run failed"
cd "$work"
[ "$(ls parallel/cells | grep -c '^cell_.*\.swc$')" = 100 ] || fail "the slices did not grow 100 cells"
[ -z "$(ls parallel/cells | grep '^manifest-')" ] || fail "the merge left the slices' manifests"
diff -r -x manifest.csv parallel/cells local/cells >/dev/null || fail "the cells differ from those of one machine"
without_seconds() { cut -d, -f1-3,5- "$1"; }
diff <(without_seconds parallel/cells/manifest.csv) <(without_seconds local/cells/manifest.csv) >/dev/null ||
  fail "the merged manifest differs from that of one machine"
awk -v started="$started" -v finished="$finished" \
  'BEGIN { printf "parallel: 4 slices of 25 cells and the merge took %.2f s\n", finished - started }'
