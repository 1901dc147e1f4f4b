#!/usr/bin/env bash
# A population through GNU parallel, as the README's recipe gives it: slices of 25 cells
# handed to two hosts, both this machine (":" twice), then the merge. Every file must equal
# that of a run on one machine.
#   test_parallel.sh BUILD-FOLDER SOURCE-FOLDER
set -euo pipefail
source "$(dirname "$0")/one_machine.sh"
read_folders "$1" "$2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "parallel: $*" >&2
  exit 1
}
mkdir -p "$work/parallel"

cd "$work/parallel"
started=$(date +%s.%N)
seq 0 3 | parallel --will-cite -S :,: --workdir . --halt now,fail=1 \
  "$population" -q --first '{= $_ = $_ * 25 + 1 =}' -n 25 -j 1 --out cells --seed 11 -- -H -T "$parameters" ||
  fail "a slice failed"
"$population" --merge cells || fail "the merge failed"
finished=$(date +%s.%N)

expect_one_machine_files "$work" parallel "$population" "$parameters"
awk -v started="$started" -v finished="$finished" \
  'BEGIN { printf "parallel: 4 slices of 25 cells and the merge took %.2f s\n", finished - started }'
