#!/usr/bin/env bash
# Sets up and builds, then grows the shipped branching plant into demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
mkdir -p demo
cd demo
../build/src/arborist ../examples/plant
