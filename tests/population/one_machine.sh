# Sourced by the tests that spread a population over an engine.

# read_folders BUILD-FOLDER SOURCE-FOLDER: sets source (the project's folder), population
# (the program) and parameters (the small cell's parameter file).
read_folders() {
  source=$(cd "$2" && pwd)
  population=$(cd "$1" && pwd)/src/arborist-population
  parameters=$source/examples/small_cell.prm
}

# Checks that the population the engine grew in ENGINE-FOLDER/cells holds the files of a
# run on one machine.
#   expect_one_machine_files WORK ENGINE-FOLDER POPULATION PARAMETERS
# The population is 100 cells of "-H -T PARAMETERS" with seed 11. The run on one machine
# grows into WORK/local/cells, a folder of the same name, so that even the logs, which name
# the folder, are alike. Calls fail (the test's own) with what differs.
expect_one_machine_files() {
  local work=$1 engine=$2 population=$3 parameters=$4
  mkdir -p "$work/local"
  (cd "$work/local" && "$population" -q -n 100 --seed 11 --out cells -- -H -T "$parameters") ||
    fail "the run on one machine failed"
  [ "$(ls "$work/$engine/cells" | grep -c '^cell_.*\.swc$')" = 100 ] || fail "$engine did not grow 100 cells"
  [ -z "$(ls "$work/$engine/cells" | grep '^manifest-')" ] || fail "the merge left the slices' manifests"
  diff -r -x manifest.csv "$work/$engine/cells" "$work/local/cells" >/dev/null ||
    fail "the cells differ from those of one machine"
  diff <(cut -d, -f1-3,5- "$work/$engine/cells/manifest.csv") <(cut -d, -f1-3,5- "$work/local/cells/manifest.csv") \
    >/dev/null || fail "the merged manifest differs from that of one machine"
}
