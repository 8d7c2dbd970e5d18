#!/usr/bin/env bash
# The cost of the wire: tervane-run reaching the simulated device directly (the simulator
# library) and over the wire (libtervane-rapi.so, tervane-link and tervane-devsim serve on
# loopback), in one run: a no-change run over N files (default 10,000) and the copy of one
# 256 MiB file to the device. Prints the median of R runs (default 3) and the overhead ratio.
#
#   bench/wire_bench.sh [--bin DIR] [--files N] [--mib M] [--runs R] [--keep]
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BIN="$HERE/../build/bin"
FILES=10000
MIB=256
RUNS=3
KEEP=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --bin) BIN=$2; shift 2;;
    --files) FILES=$2; shift 2;;
    --mib) MIB=$2; shift 2;;
    --runs) RUNS=$2; shift 2;;
    --keep) KEEP=1; shift;;
    -h|--help) sed -n '2,8p' "$0"; exit 0;;
    *) echo "unknown option $1" >&2; exit 2;;
  esac
done
BIN=$(cd "$BIN" && pwd)
for f in tervane-run tervane-devsim tervane-link libtervane-devsim.so libtervane-rapi.so; do
  [[ -e "$BIN/$f" ]] || { echo "$BIN/$f is missing: build it first" >&2; exit 2; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tervane-wire-bench-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  (( KEEP == 1 )) || rm -rf "$WORK"
}
trap cleanup EXIT

export TERVANE_DEVSIM_HOME="$WORK/devsim" TERVANE_REGISTRY_DIR="$WORK/registry"
export XDG_DATA_HOME="$WORK/xdg" TERVANE_DEVICE_PAUSE_MS=0
export TERVANE_LINK_DIR="$WORK/link"
mkdir -p "$WORK"/{pc-tree,pc-big,dev/tree,dev/big,data/pda,devsim,registry,xdg}
mkdir -m 700 "$WORK/link"

job() {  # name pc-folder device-folder
  printf '[JobData]\r\nPCFolder=%s\r\nCeFolder=%s\r\nPath=1\r\nOnewayMode=0\r\nPCRecycle=0\r\nCeRecycle=0\r\n' \
    "$2" "$3" > "$WORK/data/pda/$1.jobdat"
}
echo "Making $FILES files and one file of $MIB MiB in $WORK" >&2
python3 - "$WORK/pc-tree" "$FILES" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i // 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%05d.txt" % i), "w") as f:
        f.write("file %d\n" % i)
PY
head -c "$((MIB * 1024 * 1024))" /dev/urandom > "$WORK/pc-big/big.bin"
job tree "$WORK/pc-tree" '\tree'
job big "$WORK/pc-big" '\big'
"$BIN/tervane-devsim" create pda --root "$WORK/dev" >/dev/null
"$BIN/tervane-devsim" connect pda >/dev/null

run() {  # job [env...]: seconds of one run
  local start end
  start=$(date +%s%N)
  env TERVANE_DATA_DIR="$WORK/data" "$@" "$BIN/tervane-run" --quiet --yes "pda:$JOB" \
    >/dev/null 2>>"$WORK/errors.log" || echo "run failed: $JOB $*" >&2
  end=$(date +%s%N)
  awk -v n="$((end - start))" 'BEGIN {printf "%.3f\n", n / 1e9}'
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

WIRE_ENV=(TERVANE_RAPI_LIBRARY="$BIN/libtervane-rapi.so")
"$BIN/tervane-link" run --listen 127.0.0.1 --device 127.0.0.1 --port 0 >"$WORK/link.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q Listening "$WORK/link.log" && break; sleep 0.1; done
port=$(grep -o '127.0.0.1:[0-9]*' "$WORK/link.log" | head -1 | cut -d: -f2)
"$BIN/tervane-devsim" serve pda --link "127.0.0.1:$port" >"$WORK/serve.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do "$BIN/tervane-link" status | grep -q '^Connected' && break; sleep 0.1; done

measure() {  # scenario: prints "direct wire ratio"
  local scenario=$1 direct=() wire=() i
  for (( i = 0; i < RUNS; i++ )); do
    case "$scenario" in
      nochange) JOB=tree;;
      copy) JOB=big; rm -f "$WORK/dev/big/big.bin" "$WORK/data/pda/big.lastrecord";;
    esac
    direct+=("$(run env)")
    [[ "$scenario" == copy ]] && rm -f "$WORK/dev/big/big.bin" "$WORK/data/pda/big.lastrecord"
    wire+=("$(run env "${WIRE_ENV[@]}")")
  done
  local d w
  d=$(printf '%s\n' "${direct[@]}" | median)
  w=$(printf '%s\n' "${wire[@]}" | median)
  printf '%-30s direct %8.3f s   wire %8.3f s   wire/direct %5.2f\n' "$2" "$d" "$w" \
    "$(awk -v a="$w" -v b="$d" 'BEGIN {print (b > 0 ? a / b : 0)}')"
}

JOB=tree run env >/dev/null  # the initial copy, so that the next runs find no change
measure nochange "no-change run, $FILES files"
measure copy "copy of $MIB MiB to the device"
cmp -s "$WORK/pc-big/big.bin" "$WORK/dev/big/big.bin" || echo "the copied file differs!" >&2
