#!/bin/sh
# Whole-program benchmark: ulvane then pendrix on two series of 10^6 samples
# (window 1024, radius 2), wall time and peak memory of each, against
# numpy.loadtxt of the same two files plus scipy.signal.csd and
# scipy.signal.coherence (nperseg 1024, noverlap 512, linear detrend).
# Goals: ulvane + pendrix wall time at most half the Python time; peak memory
# at most 32 MB.
# Usage: bench/ulvane_pendrix/run.sh [build-dir] [samples]
# The build directory holds a Release build of the programs (default: build).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
samples=${2:-1000000}
case $build in /*) ;; *) build=$root/$build ;; esac
for program in ulvane pendrix; do
  [ -x "$build/$program/$program" ] || { echo "run.sh: $build/$program/$program not built" >&2; exit 1; }
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
if [ ! -x /usr/bin/time ]; then
  as_root apt-get install -y time >/dev/null
fi
# Debian's interpreter, which the Debian packages serve.
py=/usr/bin/python3
if ! "$py" -c 'import numpy, scipy.signal' 2>/dev/null; then
  as_root apt-get install -y python3-numpy python3-scipy >/dev/null
fi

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

# Runs a program under /usr/bin/time; prints "<wall seconds> <peak kB>".
measure() {
  /usr/bin/time -v -o "$1.time" "$build/$1/$1" <"$1.answers" >"$1.console"
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { kb = $2 }
    END { printf "%.3f %d\n", s, kb }' "$1.time"
}

printf '0\nx.dat\ny.dat\ncp.dat\n1024\n1\n0\n0\n' >ulvane.answers
printf '0\ncp.dat\n0\n1\n1\ntf.dat\n2\n' >pendrix.answers
read -r ulvane_s ulvane_kb <<EOF2
$(measure ulvane)
EOF2
read -r pendrix_s pendrix_kb <<EOF2
$(measure pendrix)
EOF2

python_s=$("$py" - <<'PY'
import time
import numpy as np
from scipy import signal
start = time.perf_counter()
x = np.loadtxt("x.dat")
y = np.loadtxt("y.dat")
f, pxy = signal.csd(x, y, nperseg=1024, noverlap=512, detrend="linear")
f, cxy = signal.coherence(x, y, nperseg=1024, noverlap=512, detrend="linear")
print("%.3f" % (time.perf_counter() - start))
PY
)

awk -v n="$samples" -v us="$ulvane_s" -v uk="$ulvane_kb" -v ps="$pendrix_s" -v pk="$pendrix_kb" -v py="$python_s" '
  BEGIN {
    total = us + ps
    peak = uk > pk ? uk : pk
    printf "two series of %d samples, window 1024\n", n
    printf "ulvane            %8.3f s   peak %6.1f MB\n", us, uk / 1024
    printf "pendrix           %8.3f s   peak %6.1f MB\n", ps, pk / 1024
    printf "ulvane + pendrix  %8.3f s\n", total
    printf "numpy/scipy       %8.3f s   (loadtxt x2, csd, coherence; imports excluded)\n", py
    printf "time ratio        %8.3f     (goal <= 0.5)  %s\n", total / py, total <= 0.5 * py ? "met" : "NOT met"
    printf "peak memory       %8.1f MB  (goal <= 32)   %s\n", peak / 1024, peak <= 32 * 1024 ? "met" : "NOT met"
  }'
