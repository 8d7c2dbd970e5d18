#!/usr/bin/env bash
# tervane-run against rsync and unison on one generated tree: an initial one-way copy, a
# re-sync without changes, and a re-sync after a 1 % change set, each as the median of several
# timed runs, with ratios and peak memory.
#
#   bench/run_bench.sh --gen PATH/gen_tree.py [options]
#
# Options
#   --gen FILE        the tree generator (gen_tree.py); or set TERVANE_GEN_TREE
#   --bin DIR         folder holding tervane-run, tervane-devsim and libtervane-devsim.so
#                     (default: build/bin of this checkout)
#   --files "N ..."   tree sizes (default "10000")
#   --runs R          timed runs per scenario and tool (default 3)
#   --change-pct P    change set: modify, add and delete P % each (default 1)
#   --tools "..."     any of: tervane rsync unison (default: all that are installed)
#   --work DIR        scratch folder (default: a new folder under ${TMPDIR:-/tmp}); removed at
#                     the end unless --keep
#   --keep            keep the scratch folder
#
# tervane-run syncs the tree one way (PC to device, Sync style) into a simulated device whose
# file system is the destination folder, with no pause before device calls (and so none of the
# pacing waits meant for real devices). `cp -a` of the same tree is timed as the floor of an
# initial copy. Peak memory is GNU time's maximum resident set of the largest single process of
# a tool (the peak over the runs).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
GEN=${TERVANE_GEN_TREE:-}
BIN="$HERE/../build/bin"
FILES="10000"
RUNS=3
CHANGE_PCT=1
TOOLS=""
WORK=""
KEEP=0

while [[ $# -gt 0 ]]; do
  case "$1" in
    --gen) GEN=$2; shift 2;;
    --bin) BIN=$2; shift 2;;
    --files) FILES=$2; shift 2;;
    --runs) RUNS=$2; shift 2;;
    --change-pct) CHANGE_PCT=$2; shift 2;;
    --tools) TOOLS=$2; shift 2;;
    --work) WORK=$2; shift 2;;
    --keep) KEEP=1; shift;;
    -h|--help) sed -n '2,24p' "$0"; exit 0;;
    *) echo "unknown option $1" >&2; exit 2;;
  esac
done
[[ -n "$GEN" && -f "$GEN" ]] || { echo "the tree generator is needed: --gen FILE" >&2; exit 2; }
BIN=$(cd "$BIN" && pwd)
for f in tervane-run tervane-devsim libtervane-devsim.so; do
  [[ -e "$BIN/$f" ]] || { echo "$BIN/$f is missing: build tervane-run and the simulator" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }
if [[ -z "$TOOLS" ]]; then
  TOOLS="tervane"
  command -v rsync >/dev/null && TOOLS="$TOOLS rsync"
  command -v unison >/dev/null && TOOLS="$TOOLS unison"
fi
if [[ -z "$WORK" ]]; then
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/tervane-bench-XXXXXX")
else
  mkdir -p "$WORK"; WORK=$(cd "$WORK" && pwd)
fi
cleanup() { if (( KEEP == 0 )); then rm -rf "$WORK"; fi; }
trap cleanup EXIT

log() { printf '[%(%H:%M:%S)T] %s\n' -1 "$*" >&2; }
gen() { python3 "$GEN" "$@"; }

# ---- one tool's sync command and state ------------------------------------------------------
# Every tool syncs $d/src into $d/dst and may keep what it likes in $d/state.

tervane_setup() {  # dir: a simulated device on dst and a job src -> "\"
  local d=$1
  mkdir -p "$d/state/data0/pda" "$d/state/devsim" "$d/state/registry" "$d/state/xdg"
  printf '[JobData]\r\nPCFolder=%s\r\nCeFolder=\\\\\r\nPath=1\r\nOnewayMode=0\r\nPCRecycle=0\r\nCeRecycle=0\r\n' \
    "$d/src" > "$d/state/data0/pda/bench.jobdat"
  TERVANE_DEVSIM_HOME="$d/state/devsim" TERVANE_REGISTRY_DIR="$d/state/registry" \
    "$BIN/tervane-devsim" create pda --root "$d/dst" >/dev/null
  TERVANE_DEVSIM_HOME="$d/state/devsim" TERVANE_REGISTRY_DIR="$d/state/registry" \
    "$BIN/tervane-devsim" connect pda >/dev/null
}

tool_cmd() {  # tool dir -> the command line
  local t=$1 d=$2
  case "$t" in
    tervane)
      printf "env TERVANE_DATA_DIR='%s' TERVANE_DEVSIM_HOME='%s' TERVANE_REGISTRY_DIR='%s' XDG_DATA_HOME='%s' TERVANE_DEVICE_PAUSE_MS=0 '%s' --quiet --yes pda:bench" \
        "$d/state/data" "$d/state/devsim" "$d/state/registry" "$d/state/xdg" "$BIN/tervane-run";;
    rsync) printf "rsync -a --delete '%s/' '%s/'" "$d/src" "$d/dst";;
    unison) printf "env UNISON='%s/unison' unison '%s' '%s' -batch -auto -times -silent" \
              "$d/state" "$d/src" "$d/dst";;
  esac
}

reset_state() {  # tool dir: the state before any sync
  local t=$1 d=$2
  case "$t" in
    tervane) rm -rf "$d/state/data"; cp -a "$d/state/data0" "$d/state/data";;
    unison) rm -rf "$d/state/unison"; mkdir -p "$d/state/unison";;
    rsync) ;;
  esac
}

# ---- measuring ---------------------------------------------------------------------------

now_ns() { date +%s%N; }

# measure label tool dir prepare-function: RUNS timed runs under GNU time (prepare before
# each). Prints "median_seconds peak_kib" (the peak over the runs).
measure() {
  local label=$1 t=$2 d=$3 prep=$4 cmd times=() i start end rc peak=0 rss
  cmd=$(tool_cmd "$t" "$d")
  for (( i = 0; i < RUNS; i++ )); do
    $prep "$t" "$d"
    sync
    start=$(now_ns)
    rc=0
    /usr/bin/time -f %M -o "$OUT/rss" sh -c "exec $cmd" >/dev/null 2>>"$OUT/errors.log" || rc=$?
    end=$(now_ns)
    (( rc == 0 )) || log "$label $t: exit code $rc"
    times+=("$(( end - start ))")
    rss=$(tail -1 "$OUT/rss")
    (( rss > peak )) && peak=$rss
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  printf '%s %s\n' "$(awk -v n="$median" 'BEGIN {printf "%.3f", n / 1e9}')" "$peak"
}

check() {  # label expected-manifest dir
  if gen manifest "$3" | cmp -s - "$2"; then
    echo "ok"
  else
    log "CHECK FAILED: $1"; gen manifest "$3" | diff - "$2" | head -10 >&2 || true
    echo "MISMATCH"
  fi
}

prep_none() { :; }
prep_init() {  # empty destination, no state, the original tree
  local t=$1 d=$2
  find "$d/dst" -mindepth 1 -delete
  reset_state "$t" "$d"
}
prep_change() {  # destination and state as after the first sync; the changed tree
  local t=$1 d=$2
  rm -rf "$d/src" "$d/dst" "$d/state/data" "$d/state/unison"
  cp -al "$SRC1" "$d/src"
  cp -a "$d/snap/dst" "$d/dst"
  [[ -d "$d/snap/data" ]] && cp -a "$d/snap/data" "$d/state/data"
  [[ -d "$d/snap/unison" ]] && cp -a "$d/snap/unison" "$d/state/unison"
  return 0
}

# ---- the runs ----------------------------------------------------------------------------

declare -A TIME RSS CHECK CP
for n in $FILES; do
  OUT="$WORK/out-$n"; mkdir -p "$OUT"
  SRC0="$WORK/tree-$n/src0"; SRC1="$WORK/tree-$n/src1"
  rm -rf "$WORK/tree-$n"; mkdir -p "$WORK/tree-$n"
  log "generating $n files"
  gen create "$SRC0" --files "$n" --seed 42
  cp -al "$SRC0" "$SRC1"
  gen change "$SRC1" --seed 1 --percent "$CHANGE_PCT" 2>/dev/null
  gen manifest "$SRC0" > "$OUT/manifest.src0"
  gen manifest "$SRC1" > "$OUT/manifest.src1"

  log "$n files, cp -a"
  cp_times=()
  for (( i = 0; i < RUNS; i++ )); do
    rm -rf "$WORK/cp-$n"; sync
    start=$(now_ns); cp -a "$SRC0" "$WORK/cp-$n"; end=$(now_ns)
    cp_times+=("$(( end - start ))")
  done
  rm -rf "$WORK/cp-$n"
  CP[$n]=$(printf '%s\n' "${cp_times[@]}" | sort -n |
           awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)] / 1e9}')

  for t in $TOOLS; do
    d="$WORK/tools-$n/$t"
    rm -rf "$d"; mkdir -p "$d/dst" "$d/state"
    cp -al "$SRC0" "$d/src"
    [[ "$t" == tervane ]] && tervane_setup "$d"

    log "$n files, $t: initial copy"
    read -r TIME[init,$t,$n] RSS[init,$t,$n] < <(measure init "$t" "$d" prep_init)
    CHECK[init,$t,$n]=$(check "init $t" "$OUT/manifest.src0" "$d/dst")
    rm -rf "$d/snap"; mkdir -p "$d/snap"
    cp -a "$d/dst" "$d/snap/dst"
    [[ -d "$d/state/data" ]] && cp -a "$d/state/data" "$d/snap/data"
    [[ -d "$d/state/unison" ]] && cp -a "$d/state/unison" "$d/snap/unison"

    log "$n files, $t: re-sync without changes"
    read -r TIME[nochange,$t,$n] RSS[nochange,$t,$n] < <(measure nochange "$t" "$d" prep_none)
    CHECK[nochange,$t,$n]=$(check "nochange $t" "$OUT/manifest.src0" "$d/dst")

    log "$n files, $t: re-sync after a ${CHANGE_PCT} % change"
    read -r TIME[change,$t,$n] RSS[change,$t,$n] < <(measure change "$t" "$d" prep_change)
    CHECK[change,$t,$n]=$(check "change $t" "$OUT/manifest.src1" "$d/dst")
    rm -rf "$d"
  done
done

# ---- the figures -------------------------------------------------------------------------

echo
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
     "$(df --output=fstype "$WORK" | tail -1); runs per scenario: $RUNS (median)"
printf '%-8s %-9s %-8s %10s %12s %8s\n' files scenario tool seconds peak_rss_kib check
for n in $FILES; do
  for s in init nochange change; do
    for t in $TOOLS; do
      printf '%-8s %-9s %-8s %10s %12s %8s\n' "$n" "$s" "$t" "${TIME[$s,$t,$n]}" \
             "${RSS[$s,$t,$n]}" "${CHECK[$s,$t,$n]}"
    done
  done
done
for n in $FILES; do
  printf '%-8s %-9s %-8s %10s\n' "$n" init "cp -a" "${CP[$n]}"
done
echo
echo "ratios (tervane-run time / peer time; below 1 means tervane-run is faster):"
for n in $FILES; do
  echo "  $n files, init: $(awk -v a="${TIME[init,tervane,$n]}" -v b="${CP[$n]}" \
                            'BEGIN {printf "vs cp -a %.2f", (b > 0 ? a / b : 0)}')"
  for s in init nochange change; do
    line="$n files, $s:"
    for t in $TOOLS; do
      [[ "$t" == tervane ]] && continue
      line="$line $(awk -v a="${TIME[$s,tervane,$n]}" -v b="${TIME[$s,$t,$n]}" \
                     'BEGIN {printf "vs %s %.2f", "'"$t"'", (b > 0 ? a / b : 0)}')"
    done
    echo "  $line"
  done
done
