#!/usr/bin/env bash
# Sets up and builds, then runs the whole test suite twice: on the optimised build and
# on a build with the address and undefined-behaviour sanitizers. The reader tests (the
# outputs read by POV-Ray, ezdxf, assimp, view3dscene and NEURON) and the populations on
# a Slurm cluster and through GNU parallel run on the first only.
# Then every fuzz target runs for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DARBORIST_SANITIZE=ON -DARBORIST_BENCH=OFF \
  -DARBORIST_READER_TESTS=OFF -DARBORIST_CLUSTER_TESTS=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"

(cd build && ctest --output-on-failure -j"$jobs")
(cd build-sanitize && ctest --output-on-failure -j"$jobs")

# Every fuzz target for a minute on top of the tests (./scripts/fuzz.sh runs them longer).
./scripts/fuzz.sh 60
