#!/bin/sh
# cmake --install into a temporary prefix: the installed programs run from a folder of their
# own, their manual pages render with man -l without a warning, and the examples with the
# POV-Ray scenes, arborist.inc and the Slurm script of populations are in share/arborist,
# from where they grow; the installed arborist-population grows a small population there,
# the installed arborist-measure measures a neuron grown there, and the installed
# arborist-fit fits a parameter file to a few grown there, from which the installed
# arborist grows again.
#   test_install.sh BUILD-FOLDER
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "install: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

mkdir "$prefix/elsewhere"
cd "$prefix/elsewhere"
version=$("$prefix/bin/arborist" --version)
[ "$version" = "arborist 1.08" ] || fail "--version printed '$version'"

population_version=$("$prefix/bin/arborist-population" --version)
[ "$population_version" = "arborist-population 1.08" ] || fail "arborist-population --version printed '$population_version'"

for name in arborist arborist-population; do
  page=$(man --warnings -l -P cat "$prefix/share/man/man1/$name.1" 2>"$prefix/man-warnings")
  [ ! -s "$prefix/man-warnings" ] || fail "man reports on $name.1: $(cat "$prefix/man-warnings")"
  for heading in NAME SYNOPSIS OPTIONS FILES EXAMPLES; do
    printf '%s\n' "$page" | grep -q "^$heading" || fail "the manual page $name.1 has no $heading"
  done
done
page=$(man -l -P cat "$prefix/share/man/man1/arborist.1")
printf '%s\n' "$page" | grep -q "$version" || fail "the manual page does not name $version"

share=$prefix/share/arborist
for file in plant.ls bush.ls hilbert.ls motoneuron.prm small_cell.prm spindle.vol arborist.inc \
            pov_objects.pov pov_objects_inc.pov pov_blob.pov pov_blob_set.pov population-slurm.sh; do
  [ -f "$share/$file" ] || fail "share/arborist/$file is missing"
done

"$prefix/bin/arborist" -q -v -r 2 -o plant.pov "$share/plant" >run.log || fail "the installed program failed: $(cat run.log)"
grep -q "^object" plant.pov || fail "the installed program wrote no POV objects"
"$prefix/bin/arborist-population" -q -n 3 --out cells -- -H -T "$share/small_cell.prm" >population.log 2>&1 ||
  fail "the installed arborist-population failed: $(cat population.log)"
[ -f cells/cell_00003.swc ] || fail "the installed arborist-population grew no cell 3"

"$prefix/bin/arborist" -q -M -T -o cell.swc "$share/motoneuron.prm" >run.log || fail "the installed program failed: $(cat run.log)"
"$prefix/bin/arborist-measure" cell.swc >measures.csv 2>run.log || fail "the installed arborist-measure failed: $(cat run.log)"
grep -q "^cell.swc,all," measures.csv || fail "the installed arborist-measure measured nothing: $(cat measures.csv)"
for seed in 1 2 3 4 5 6 7 8 9 10 11 12; do
  "$prefix/bin/arborist" -q -H -T -s "$seed" -o "granule_$seed.swc" "$share/granule_cell.prm" >run.log ||
    fail "the installed program failed: $(cat run.log)"
done
"$prefix/bin/arborist-fit" -H -o fitted.prm granule_*.swc 2>run.log || fail "the installed arborist-fit failed: $(cat run.log)"
grep -q "^3 IBF_BRANCH_PATHLENGTH " fitted.prm || fail "the installed arborist-fit wrote no IBF_BRANCH_PATHLENGTH: $(cat fitted.prm)"
"$prefix/bin/arborist" -q -H -T -o refitted.swc fitted.prm >run.log || fail "arborist cannot grow the fitted file: $(cat run.log)"
echo "install: bin/arborist, bin/arborist-population, bin/arborist-measure, bin/arborist-fit, their manual pages and share/arborist under $prefix"
