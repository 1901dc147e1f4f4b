#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ from the shipped
# examples and the test fixtures. Run it again after adding examples or fixtures; it needs
# a built arborist (build/src/arborist, or the one given as $1) for the L-strings, and the
# arborist-population beside it for the manifests.
set -euo pipefail
cd "$(dirname "$0")/.."
arborist=$(realpath "${1:-build/src/arborist}")
corpus=fuzz/corpus
rm -rf "$corpus"
mkdir -p "$corpus"/{command_line,ls_file,parameter_file,base_element,lstring,swc_file,manifest,fit_cells}

# Command lines: one word per line; the scratch directory holds a.ls, m.prm, h.prm and e.vol.
n=0
while IFS= read -r line; do
  n=$((n + 1))
  printf '%b' "$line" > "$corpus/command_line/words_$n"
done <<'LINES'
a
-v\na
-b\na
-B\n-c\na
-O\na
-d\n-X\ne\na
-3\na
-R\n-i\n-g\na
-V\na
-T\na
-Xe\n-p5\n-t2\na
-u3\n-L0\na
-S1\n-r1.5\n-a-30\na
-P0.5\n-L30\n-l\na
-vic\na
-e\n-h\n--\na
-\na
-M\nm.prm
-T\n-M\n-s5\nm.prm
-H\nh.prm
-Y\n-V\nh.prm
-M\n-H\n-Y\nh.prm
-G\na
-S\n-3
-u
-q\n-o\no.pov\n-B\na
-u3\n-s2\n-oo.vol\na
--help
-h
--version
a\n-v
-o\no.glb\n-g\na
-oO.GLTF\n-i\na
-o\no.obj\n-Xe\na
-M\n-o\no.ply\nm.prm
-o\no.stl\na
-W\n48x32\n-o\no.png\n-g\na
-v\n-o\no.png\na
-W\n9\n-o\no.png\na
LINES

# The byte that chooses the walk's options of the file targets (see fuzz_support.h): every
# format in turn, the second round with the ground plane.
walk=0
walk_byte() {
  printf "\\x$(printf %02x $((walk % 17 + 17 * (walk / 17 % 2))))"
  walk=$((walk + 1))
}

# ls files: the first byte asks for -u 3 and -S 8 (0x3B); all examples and fixtures.
for file in examples/*.ls tests/fixtures/ls/*.ls; do
  { printf '\x3b'; walk_byte; cat "$file"; } > "$corpus/ls_file/$(basename "$file" .ls)"
done

# Parameter files: each with the three models (-M, -H, -Y) and -S 8, seed 0.
for file in examples/*.prm tests/fixtures/models/*.prm; do
  name=$(basename "$file" .prm)
  { printf '\x09'; walk_byte; cat "$file"; } > "$corpus/parameter_file/${name}_M"
  { printf '\x0a'; walk_byte; cat "$file"; } > "$corpus/parameter_file/${name}_H"
  { printf '\x0b'; walk_byte; cat "$file"; } > "$corpus/parameter_file/${name}_Y"
done

# Base elements: the fixtures, one read big-endian, one cut off inside a record.
cp tests/fixtures/output/*.vol "$corpus/base_element/"
{ printf '\x0c'; tail -c +2 tests/fixtures/output/two_vertex_element.vol; } > "$corpus/base_element/big_endian.vol"
head -c 100 tests/fixtures/output/cube_element.vol > "$corpus/base_element/cut_off.vol"

# L-strings: the first two bytes choose the format and the options (see fuzz_lstring.cpp).
# The examples rewritten at a small depth, the neurons of the example parameter files,
# and a few strings that use every command.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
production() {
  (cd "$scratch" && "$arborist" -l "$@" > listing 2>/dev/null || true)
  sed -n 's/^Production     : //p' "$scratch/listing" > "$scratch/production"
  head -c 16000 "$scratch/production"
}
for file in examples/*.ls; do
  name=$(basename "$file" .ls)
  { printf '\x00\x02'; production -S16 -r2 "$PWD/${file%.ls}"; } > "$corpus/lstring/${name}_vol"
  { printf '\x05\x24'; production -S16 -r2.5 "$PWD/${file%.ls}"; } > "$corpus/lstring/${name}_dxf_fractional"
done
for file in examples/*.prm tests/fixtures/models/burke_constant_tree.prm; do
  name=$(basename "$file" .prm)
  model=-M
  grep -q IBF_BRANCH_PATHLENGTH "$file" && model=-Y
  grep -q IBF_BRANCH_PATHLENGTH "$file" && grep -q BIFAMPLITUDE "$file" && model=-H
  { printf '\x09\x00'; production -S4096 "$model" "$PWD/$file"; } > "$corpus/lstring/${name}_swc"
done
printf '\x01\x00F[+F]&F^F<F>F%%F|F~FtFxFyFwFsF$F!F?F:F;F'"'"'F"FZfgz.{.f.f.}[F]cF@F@' > "$corpus/lstring/commands_pov"
printf '\x07\x27+(30)-(30)&(45)^(45)<(60)>(60)~(10)t(0.5)x(0.2)y(0.2)w(0.2)s(0.3)!(0.5)?(2):(0.5);(2)'"'"'(0.5)"(2)F(10)Z(5)f(10)g(10)z(5)c(7)@F(10)@' > "$corpus/lstring/parameters_raw_linked"
printf '\x08\x22{.F.F.{.f.f.}.}[[[F]]]]F{.}' > "$corpus/lstring/polygons_vrml"
printf '\x0a\x12c(2)[FFF]c(3)[>(45)+(30)z(5)F(10)F(10)]c(4)FF[F]F' > "$corpus/lstring/neuron_blob_set"
printf '\x04\xa0F(1e30)F(-1e30)F(nan)F(inf)+(1e38)c(40000)c(-40000)F' > "$corpus/lstring/extremes_blb"
printf '\x03\x21F(3' > "$corpus/lstring/unclosed_parameter"
# The triangle formats (bytes 11 to 16): the bush with its leaves, and the extremes.
bush=$(production -S16 -r2 "$PWD/examples/bush")
for format in 11:glb 12:gltf 13:obj 14:ply 15:stl 16:png; do
  { printf "\\x$(printf '%02x' "${format%%:*}")\\x03"; printf '%s' "$bush"; } > "$corpus/lstring/bush_${format#*:}"
done
printf '\x0b\xa2F(1e30)F(-1e30)F(nan)F(inf)+(1e38){.f(1e-30).f.}c(-7)F' > "$corpus/lstring/extremes_glb"
printf '\x10\x42F(1e30)[+F(1e-30)]{.f.f.}F' > "$corpus/lstring/extremes_png"

# SWC files: the first byte chooses the model to validate against and the Sholl step (see
# fuzz_swc_file.cpp). The reader's fixtures, and a cell of each example parameter file.
for file in tests/fixtures/swc/*.swc; do
  { printf '\x14'; cat "$file"; } > "$corpus/swc_file/$(basename "$file" .swc)"
done
for file in examples/*.prm; do
  name=$(basename "$file" .prm)
  model=-M
  grep -q IBF_BRANCH_PATHLENGTH "$file" && model=-Y
  grep -q IBF_BRANCH_PATHLENGTH "$file" && grep -q BIFAMPLITUDE "$file" && model=-H
  path=$(realpath "$file")
  (cd "$scratch" && "$arborist" "$model" -T "$path" > /dev/null 2>&1 || true)
  { printf '\x15'; head -n 80 "$scratch/output.swc"; } > "$corpus/swc_file/${name}_cell"
done

# Manifests of small populations: cells that grew and cells that failed, a slice, a blob
# set, and one whose arguments need quotes.
population=$(dirname "$arborist")/arborist-population
manifest() {  # name population-arguments...
  local name=$1
  shift
  (cd "$scratch" && rm -rf cells && "$population" -q "$@" >/dev/null 2>&1 || true)
  cp "$scratch"/cells/manifest*.csv "$corpus/manifest/$name"
}
cp examples/motoneuron.prm "$scratch/motoneuron.prm"
cp examples/small_cell.prm "$scratch/small cell.prm"
cp tests/fixtures/ls/random_turns.ls "$scratch/random_turns.ls"
manifest neurons_some_failed -n 4 --out cells -- -S 200 -M -T motoneuron.prm
manifest slice_quoted_arguments --first 7 -n 3 --seed 0 --out cells -- -H -T "small cell.prm"
manifest blob_set -n 2 --out cells -- -B -r 2 random_turns

# Cells to fit: the first byte chooses the model (modulo 3) and whether the cell counts three
# times (see fuzz_fit_cells.cpp). The fit's fixtures, and the cells of the example files above.
model=0
for file in tests/fixtures/fit/*.swc tests/fixtures/swc/y_shaped.swc tests/fixtures/swc/three_point_soma.swc; do
  { printf "\\x$(printf '%02x' $((model % 3 + 8 * (model % 2))))"; cat "$file"; } > "$corpus/fit_cells/$(basename "$file" .swc)"
  model=$((model + 1))
done
for file in "$corpus"/swc_file/*_cell; do
  { printf '\x09'; tail -c +2 "$file"; } > "$corpus/fit_cells/$(basename "$file")"
done
