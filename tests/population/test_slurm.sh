#!/usr/bin/env bash
# A population on a real one-node Slurm cluster. The test starts the cluster itself, as root
# and without systemd: munged, slurmctld and slurmd in the foreground of this script, with a
# key, a minimal slurm.conf and free ports of their own in a temporary folder. It submits
# scripts/population-slurm.sh as an array of 4 slices of 25 cells and the merge after it,
# waits for both, and checks that every file equals that of a run on one machine. Whatever
# happens, it stops every daemon it started, each by its process id.
#   test_slurm.sh BUILD-FOLDER SOURCE-FOLDER
set -euo pipefail
source "$(dirname "$0")/one_machine.sh"
read_folders "$1" "$2"

if [ "$(id -u)" -ne 0 ]; then
  echo "slurm: SKIPPED, the cluster's daemons run as root"
  exit 77
fi

work=$(mktemp -d /tmp/arborist-slurm.XXXXXX)  # short: munged's socket path must fit
chmod 700 "$work"
pids=()
stop_cluster() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_cluster EXIT
fail() {
  echo "slurm: $*" >&2
  for log in "$work"/*.log "$work"/slurm/*.out; do
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
controller_port=$(free_port)
node_port=$(free_port)
while [ "$node_port" = "$controller_port" ]; do node_port=$(free_port); done
node=$(uname -n | cut -d. -f1)

mkdir -p "$work/state" "$work/spool"
dd if=/dev/urandom of="$work/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge.key"
cat >"$work/slurm.conf" <<CONF
ClusterName=arborist
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge.socket
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf

started=$(date +%s.%N)
munged --foreground --force --socket="$work/munge.socket" --key-file="$work/munge.key" \
  --pid-file="$work/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munge.seed" \
  2>>"$work/munged.log" &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/munge.socket" ] && break; sleep 0.05; done
[ -S "$work/munge.socket" ] || fail "munged did not start"
slurmctld -D -f "$SLURM_CONF" >>"$work/slurmctld.log" 2>&1 &
pids+=($!)
slurmd -D -N "$node" -f "$SLURM_CONF" >>"$work/slurmd.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [ "$(sinfo -h -n "$node" -o %t 2>/dev/null)" = idle ] && break
  sleep 0.1
done
[ "$(sinfo -h -n "$node" -o %t 2>/dev/null)" = idle ] || fail "the node did not become idle"
up=$(date +%s.%N)

# The array of 4 slices of 25 cells, then the merge, into a folder every node sees.
mkdir -p "$work/slurm"
cd "$work/slurm"
export ARBORIST_POPULATION=$population
array=$(sbatch --parsable --array=0-3 -o "$work/slurm/task-%a.out" "$source/scripts/population-slurm.sh" \
  100 25 cells --seed 11 -- -H -T "$parameters") || fail "sbatch refused the array"
merge=$(sbatch --parsable --dependency=afterany:"$array" -o "$work/slurm/merge.out" \
  "$source/scripts/population-slurm.sh" --merge cells) || fail "sbatch refused the merge"
for _ in $(seq 1200); do
  [ -z "$(squeue -h -j "$array,$merge" 2>/dev/null)" ] && break
  sleep 0.1
done
[ -z "$(squeue -h -j "$array,$merge" 2>/dev/null)" ] || fail "the jobs did not finish"
done_at=$(date +%s.%N)
for job in "$array"_0 "$array"_1 "$array"_2 "$array"_3 "$merge"; do
  scontrol show job "$job" | grep -q "JobState=COMPLETED" || fail "job $job did not complete: $(scontrol show job "$job" | grep -o 'JobState=[A-Z]*')"
done

expect_one_machine_files "$work" slurm "$population" "$parameters"

awk -v started="$started" -v up="$up" -v done_at="$done_at" 'BEGIN {
  printf "slurm: the cluster came up in %.2f s; the array of 4 slices of 25 cells and the merge took %.2f s\n",
    up - started, done_at - up }'
