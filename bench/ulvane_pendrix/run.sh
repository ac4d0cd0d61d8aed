#!/bin/sh
# Whole-program benchmark: ulvane then pendrix on two real series (window
# 1024, radius 2) against numpy.loadtxt of the same two files plus
# scipy.signal.csd and scipy.signal.coherence (nperseg 1024, noverlap 512,
# linear detrend; imports excluded).
# Usage: bench/ulvane_pendrix/run.sh [build-dir] [samples]
#   build-dir: a Release build of the programs (default: build)
#   samples:   length of each series (default: 1000000)
# Environment: REPS repetitions (default 5, at least 5).
# The programs and the Python peer run alternately, REPS times each; every run
# is checked (ulvane: exit status 0, the stop message, every announced interval
# processed, 1024 records; pendrix: exit status 0, 511 records; the peer: 513
# finite values of each estimate). The ratio (ulvane + pendrix) / peer of each
# repetition is reported as median, min and max; a run that ends otherwise is
# reported as such and gives no ratio.
# Goals: median ratio at most 0.5; peak memory at most 32 MB.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
samples=${2:-1000000}
reps=${REPS:-5}
case $build in /*) ;; *) build=$root/$build ;; esac
[ "$reps" -ge 5 ] || { echo "run.sh: REPS must be at least 5" >&2; exit 1; }
for program in ulvane pendrix; do
  [ -x "$build/$program/$program" ] || { echo "run.sh: $build/$program/$program not built" >&2; exit 1; }
done
"$root/scripts/install-deps.sh" --bench
# Debian's interpreter, which the Debian packages serve.
py=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# X: red noise; Y: a short filter of X plus independent noise.
"$py" - "$samples" <<'PY'
import random, sys
n = int(sys.argv[1])
rng = random.Random(7)
x, y, v, prev = [], [], 0.0, 0.0
for _ in range(n):
    v = 0.9 * v + rng.gauss(0.0, 1.0)
    y.append(0.5 * v + 0.3 * prev + 0.2 * rng.gauss(0.0, 1.0))
    x.append(v)
    prev = v
with open("x.dat", "w") as f:
    f.write("".join("%.7g\n" % s for s in x))
with open("y.dat", "w") as f:
    f.write("".join("%.7g\n" % s for s in y))
PY

cat >peer.py <<'PY'
import time
import numpy as np
from scipy import signal
start = time.perf_counter()
x = np.loadtxt("x.dat")
y = np.loadtxt("y.dat")
f, pxy = signal.csd(x, y, nperseg=1024, noverlap=512, detrend="linear")
f, cxy = signal.coherence(x, y, nperseg=1024, noverlap=512, detrend="linear")
elapsed = time.perf_counter() - start
ok = len(pxy) == 513 and len(cxy) == 513 and np.isfinite(pxy).all() and np.isfinite(cxy).all()
print("%.3f" % elapsed if ok else "FAILED %d and %d values" % (len(pxy), len(cxy)))
PY
printf '0\nx.dat\ny.dat\ncp.dat\n1024\n1\n0\n0\n' >ulvane.answers
printf '0\ncp.dat\n0\n1\n1\ntf.dat\n2\n' >pendrix.answers

# Runs a program under /usr/bin/time; prints "<seconds> <peak kB>" and leaves
# its console in <program>.console and its exit status in <program>.status.
measure() {
  status=0
  /usr/bin/time -f '%e %M' -o "$1.time" "$build/$1/$1" <"$1.answers" >"$1.console" 2>&1 || status=$?
  echo "$status" >"$1.status"
  cat "$1.time"
}

# Prints nothing when the run of $1 wrote $3 records into $2 and ended
# normally; otherwise what went wrong.
check_run() {
  status=$(cat "$1.status")
  records=0
  [ -f "$2" ] && records=$(wc -l <"$2")
  [ "$status" -eq 0 ] && [ "$records" -eq "$3" ] || echo "$1: exit status $status, $records of $3 records"
}

check_ulvane() {
  announced=$(awk '/It will be/ { print $4 }' ulvane.console)
  processed=$(awk '/-th interval was processed/ { n = $2 } END { sub("-th", "", n); print n }' ulvane.console)
  last=$(tail -n 1 ulvane.console)
  if [ "$last" != "Stop - Program terminated." ] || [ "$announced" != "$processed" ]; then
    echo "ulvane: \"$last\", $processed of $announced intervals"
  fi
  check_run ulvane cp.dat 1024
}

. "$root/bench/lib/summary.sh"

: >runs.txt
failure=""
r=0
while [ "$r" -lt "$reps" ] && [ -z "$failure" ]; do
  rm -f cp.dat tf.dat
  set -- $(measure ulvane)
  ulvane_s=$1 ulvane_kb=$2
  failure=$(check_ulvane)
  set -- $(measure pendrix)
  pendrix_s=$1 pendrix_kb=$2
  [ -n "$failure" ] || failure=$(check_run pendrix tf.dat 511)
  python_s=$("$py" peer.py 2>/dev/null || echo "FAILED exit status $?")
  case $python_s in FAILED*) [ -n "$failure" ] || failure="numpy/scipy: $python_s" ;; esac
  [ -n "$failure" ] && failure="run $((r + 1)): $failure"
  echo "$ulvane_s $ulvane_kb $pendrix_s $pendrix_kb $python_s" >>runs.txt
  r=$((r + 1))
done

echo "two series of $samples samples, window 1024, $reps alternating runs"
if [ -n "$failure" ]; then
  echo "NO RATIO: $failure"
  exit 1
fi
set -- $(awk '{ print $1 }' runs.txt | summary)
ulvane_s=$1
set -- $(awk '{ print $3 }' runs.txt | summary)
pendrix_s=$1
set -- $(awk '{ print $5 }' runs.txt | summary)
python_s=$1
set -- $(awk '{ print ($1 + $3) / $5 }' runs.txt | summary)
ratio=$1 ratio_min=$2 ratio_max=$3
ulvane_kb=$(awk '$2 > m { m = $2 } END { print m }' runs.txt)
pendrix_kb=$(awk '$4 > m { m = $4 } END { print m }' runs.txt)
awk -v us="$ulvane_s" -v uk="$ulvane_kb" -v ps="$pendrix_s" -v pk="$pendrix_kb" -v py="$python_s" \
  -v r="$ratio" -v lo="$ratio_min" -v hi="$ratio_max" '
  BEGIN {
    peak = uk > pk ? uk : pk
    printf "ulvane            %8.3f s   peak %6.1f MB   (medians)\n", us, uk / 1024
    printf "pendrix           %8.3f s   peak %6.1f MB\n", ps, pk / 1024
    printf "numpy/scipy       %8.3f s   (loadtxt x2, csd, coherence; imports excluded)\n", py
    printf "time ratio        %8.3f (%.3f-%.3f)  (goal <= 0.5)  %s\n", r, lo, hi, r <= 0.5 ? "met" : "NOT met"
    printf "peak memory       %8.1f MB  (goal <= 32)   %s\n", peak / 1024, peak <= 32 * 1024 ? "met" : "NOT met"
  }'
