#!/bin/sh
# cmake --install into a temporary prefix: the installed program runs from a folder of its
# own, its manual page renders with man -l without a warning, and the examples with the
# POV-Ray scenes and arborist.inc are in share/arborist, from where they grow; the installed
# arborist-measure measures a neuron grown there.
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

page=$(man --warnings -l -P cat "$prefix/share/man/man1/arborist.1" 2>"$prefix/man-warnings")
[ ! -s "$prefix/man-warnings" ] || fail "man reports: $(cat "$prefix/man-warnings")"
for heading in NAME SYNOPSIS OPTIONS FILES EXAMPLES; do
  printf '%s\n' "$page" | grep -q "^$heading" || fail "the manual page has no $heading"
done
printf '%s\n' "$page" | grep -q "$version" || fail "the manual page does not name $version"

share=$prefix/share/arborist
for file in plant.ls bush.ls hilbert.ls motoneuron.prm small_cell.prm spindle.vol arborist.inc \
            pov_objects.pov pov_objects_inc.pov pov_blob.pov pov_blob_set.pov; do
  [ -f "$share/$file" ] || fail "share/arborist/$file is missing"
done

"$prefix/bin/arborist" -q -v -r 2 -o plant.pov "$share/plant" >run.log || fail "the installed program failed: $(cat run.log)"
grep -q "^object" plant.pov || fail "the installed program wrote no POV objects"

"$prefix/bin/arborist" -q -M -T -o cell.swc "$share/motoneuron.prm" >run.log || fail "the installed program failed: $(cat run.log)"
"$prefix/bin/arborist-measure" cell.swc >measures.csv 2>run.log || fail "the installed arborist-measure failed: $(cat run.log)"
grep -q "^cell.swc,all," measures.csv || fail "the installed arborist-measure measured nothing: $(cat measures.csv)"
echo "install: bin/arborist, bin/arborist-measure, the manual page and share/arborist under $prefix"
