#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) into
# build-fuzz/ and runs each for the given number of seconds, one after the other:
#   ./scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Targets: command_line ls_file parameter_file base_element lstring swc_file manifest fit_cells (all by default).
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what it finds in
# build-fuzz/corpus/<target>/, so longer runs build on earlier ones. A crash, hang, leak or
# sanitizer report stops the script with the input saved in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(command_line ls_file parameter_file base_element lstring swc_file manifest fit_cells)

compiler=$(command -v clang++-14 || command -v clang++)
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DARBORIST_FUZZ=ON -DARBORIST_TESTS=OFF -DARBORIST_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target $(printf 'fuzz_%s ' "${targets[@]}")

# Longest input per target: command lines are short, files and strings somewhat longer.
declare -A maxLength=([command_line]=256 [ls_file]=2048 [parameter_file]=4096
                      [base_element]=4096 [lstring]=4096 [swc_file]=4096
                      [manifest]=4096 [fit_cells]=4096)

mkdir -p build-fuzz/findings
passed=0
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "== fuzz_$target for ${seconds}s"
  # One process on one core; -timeout catches a hang of one input.
  "build-fuzz/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len="${maxLength[$target]}" \
    -dict="$root/fuzz/arborist.dict" -artifact_prefix="$root/build-fuzz/findings/$target-" \
    -print_final_stats=1 -close_fd_mask=1 \
    "$root/build-fuzz/corpus/$target" "$root/fuzz/corpus/$target" 2>"build-fuzz/$target.log" || {
      tail -n 60 "build-fuzz/$target.log"
      echo "fuzz_$target found a problem; the input is in build-fuzz/findings/" >&2
      echo "fuzz: $passed passed, 1 failed"
      exit 1
    }
  grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb' "build-fuzz/$target.log" || true
  passed=$((passed + 1))
done
echo "fuzz: $passed passed, 0 failed"
