#!/usr/bin/env bash
# Installs what this Debian 12 (bookworm) machine lacks, then builds arborist into build/.
#   ./scripts/setup.sh        what the whole test suite needs; builds everything
#   ./scripts/setup.sh demo   what the demo needs (compiler, CMake, POV-Ray); builds only the program
# Safe to run again: it installs only missing packages and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
purpose=${1:-tests}

# The programs (libpng writes the picture of a run; OpenSSL's libcrypto the SHA-256 that
# names a population's input and the cells a fit is made from) and the renderer of the
# demo's picture.
packages=(cmake make g++ libpng-dev libssl-dev povray)
if [ "$purpose" != demo ]; then
  # The unit tests and the benchmarks.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev)
  # The real programs that read the outputs in tests/readers, and man for the manual page.
  packages+=(python3 python3-ezdxf assimp-utils view3dscene xvfb xauth neuron man-db)
  # The readers of the triangle formats: tinygltf (in the unit tests), f3d, pngcheck, and
  # Node.js for the Khronos glTF validator from npm (a Node.js that brings its own npm counts).
  packages+=(libtinygltf-dev f3d pngcheck nodejs)
  command -v npm >/dev/null || packages+=(npm)
  # Populations on a one-node Slurm cluster (with munge for its credentials) and through GNU parallel.
  packages+=(slurm-wlm munge parallel)
  # The browser that opens arborist-measure's HTML report in tests/readers.
  packages+=(chromium)
  # The fuzz targets: clang with libFuzzer and the sanitizer runtimes.
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "setup: installing ${#missing[@]} Debian packages and what they depend on: ${missing[*]}"
  echo "setup: apt says below how much it downloads; on a fresh machine this takes several minutes"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  echo "setup: packages installed"
else
  echo "setup: the ${#packages[@]} Debian packages needed are installed"
fi

# The Khronos glTF validator, from npm at the version package-lock.json names; installed
# again only when the lock file changes.
if [ "$purpose" != demo ]; then
  validator=tests/readers/gltf_validator
  if ! cmp -s "$validator/package-lock.json" "$validator/node_modules/.installed-lock.json" 2>/dev/null; then
    echo "setup: installing the glTF validator from npm into $validator/node_modules"
    (cd "$validator" && npm ci --no-audit --no-fund)
    cp "$validator/package-lock.json" "$validator/node_modules/.installed-lock.json"
  fi
fi

jobs=$(nproc)
if [ "$purpose" = demo ]; then
  echo "setup: building the program into build/"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DARBORIST_TESTS=OFF -DARBORIST_BENCH=OFF >/dev/null
  cmake --build build -j"$jobs" --target arborist
else
  echo "setup: building the program, the tests and the benchmarks into build/"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DARBORIST_TESTS=ON -DARBORIST_BENCH=ON >/dev/null
  cmake --build build -j"$jobs"
fi
