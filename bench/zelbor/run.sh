#!/bin/sh
# Whole-program benchmark of zelbor on 10 series (window 1024, shift 512)
# against a block-read strtof loop over the same files.
# Usage: bench/zelbor/run.sh [build-dir] [samples ...]
#   build-dir: a Release build holding zelbor and the example generator
#              (default: build-bench-zelbor, configured and built here)
#   samples:   series lengths to run (default: 1000000 4000000)
# Environment: REPS repetitions per length (default 5, at least 5);
#              WINDOW, SHIFT the window record (default 1024, 512);
#              SERIES the number of series, 2 to 10 (default 10);
#              GOAL_RATIO, GOAL_PEAK_MB the goals (default 1.6 and 32).
# The two programs run alternately, REPS times each; every run is checked
# (zelbor: exit status 0, the stop message of a complete run and the expected
# number of output records; the loop: 10 x samples values). The ratio of each
# pair is reported as median, min and max (wall time; the median ratio of
# processor time, user + system, beside it, steadier on a loaded machine); a
# run that ends otherwise is reported as such and gives no ratio.
# Goals: median ratio at most GOAL_RATIO; peak memory at most GOAL_PEAK_MB
# and the same, within 10%, for every length. `make bench` also runs 2 series
# in one window of 2^21 samples, where the window's arrays set the peak.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-bench-zelbor}
case $build in /*) ;; *) build=$root/$build ;; esac
[ $# -gt 0 ] && shift
lengths=${*:-1000000 4000000}
reps=${REPS:-5}
window=${WINDOW:-1024}
step=${SHIFT:-512}
series=${SERIES:-10}
goal_ratio=${GOAL_RATIO:-1.6}
goal_peak_mb=${GOAL_PEAK_MB:-32}
[ "$reps" -ge 5 ] || { echo "run.sh: REPS must be at least 5" >&2; exit 1; }

"$root/scripts/install-deps.sh" --bench
if [ ! -x "$build/zelbor/zelbor" ] || [ ! -x "$build/examples/zelbor_example_series" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIBFILE_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target zelbor zelbor_example_series >/dev/null
fi
work=$build/bench-work/zelbor
mkdir -p "$work"
c++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$work/strtof_loop" "$root/bench/zelbor/strtof_loop.cpp"
files="observed.txt pressure.txt temperature.txt noise_03.txt noise_04.txt noise_05.txt noise_06.txt"
files="$files noise_07.txt noise_08.txt noise_09.txt"
files=$(echo $files | cut -d' ' -f1-"$series")

# Records of Zelbor_out.dat after a complete run over n samples.
expected_records() {
  if [ "$window" -ge "$1" ]; then echo "$1"; else echo $((window + ($1 - window) / step * step)); fi
}

# Runs the strtof loop; prints "<seconds> <processor seconds>" or "FAILED <why>".
time_strtof() {
  /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$work/strtof_loop" $files >"$work/strtof.out" || {
    echo "FAILED exit status $?"
    return
  }
  values=$(awk '{ print $1 }' "$work/strtof.out")
  if [ "$values" != $((series * $1)) ]; then
    echo "FAILED read $values values"
    return
  fi
  awk '{ print $1, $2 + $3 }' "$work/time.txt"
}

# Runs zelbor; prints "<seconds> <peak kB> <processor seconds>" or "FAILED <why>".
time_zelbor() {
  rm -f Zelbor_out.dat
  status=0
  echo 0 | /usr/bin/time -f '%e %M %U %S' -o "$work/time.txt" "$build/zelbor/zelbor" >"$work/zelbor.out" 2>&1 ||
    status=$?
  last=$(tail -n 1 "$work/zelbor.out")
  records=0
  [ -f Zelbor_out.dat ] && records=$(wc -l <Zelbor_out.dat)
  if [ "$status" -ne 0 ] || [ "$last" != "Stop - Program terminated." ] || [ "$records" -ne "$2" ]; then
    echo "FAILED exit status $status, \"$last\", $records of $2 records"
    return
  fi
  awk '{ print $1, $2, $3 + $4 }' "$work/time.txt"
}

. "$root/bench/lib/summary.sh"

echo "zelbor, $series series, window $window, shift $step, $reps alternating runs per length"
printf '%-10s %10s %10s %22s %18s %9s\n' samples zelbor_s strtof_s 'ratio med (min-max)' 'processor ratio' peak_MB
verdict=met
peaks=""
for n in $lengths; do
  data=$work/n$n
  rm -rf "$data"
  mkdir -p "$data"
  "$build/examples/zelbor_example_series" "$data" "$n" $((series - 1))
  { echo "$series, 1"; for f in $files; do echo "$f"; done; echo "$window, $step"; } >"$data/zelbor.inp"
  cd "$data"
  expected=$(expected_records "$n")
  time_strtof "$n" >/dev/null # brings the files into the page cache
  : >"$work/pairs.txt"
  failure=""
  r=0
  while [ "$r" -lt "$reps" ] && [ -z "$failure" ]; do
    s=$(time_strtof "$n")
    z=$(time_zelbor "$n" "$expected")
    case "$s $z" in
      *FAILED*) failure="run $((r + 1)): strtof: $s; zelbor: $z" ;;
      *) echo "$z $s" >>"$work/pairs.txt" ;;
    esac
    r=$((r + 1))
  done
  cd "$work"
  rm -rf "$data"
  if [ -n "$failure" ]; then
    printf '%-10s %s\n' "$n" "NO RATIO: $failure"
    verdict="NOT met"
    continue
  fi
  set -- $(awk '{ print $1 }' pairs.txt | summary)
  zelbor_s=$1
  set -- $(awk '{ print $4 }' pairs.txt | summary)
  strtof_s=$1
  set -- $(awk '{ print $1 / $4 }' pairs.txt | summary)
  ratio=$1 ratio_min=$2 ratio_max=$3
  set -- $(awk '{ print $3 / $5 }' pairs.txt | summary)
  cpu_ratio=$1
  peak_kb=$(awk '$2 > m { m = $2 } END { print m }' pairs.txt)
  peaks="$peaks $peak_kb"
  awk -v n="$n" -v z="$zelbor_s" -v s="$strtof_s" -v r="$ratio" -v lo="$ratio_min" -v hi="$ratio_max" \
    -v c="$cpu_ratio" -v m="$peak_kb" \
    'BEGIN { printf "%-10s %10.2f %10.2f %8.2f (%.2f-%.2f) %18.2f %9.1f\n", n, z, s, r, lo, hi, c, m / 1024 }'
  awk -v r="$ratio" -v g="$goal_ratio" 'BEGIN { exit !(r > g) }' && verdict="NOT met"
done
awk -v p="$peaks" -v v="$verdict" -v g="$goal_ratio" -v m="$goal_peak_mb" 'BEGIN {
  n = split(p, k, " "); lo = hi = k[1]
  for (i = 2; i <= n; i++) { if (k[i] < lo) lo = k[i]; if (k[i] > hi) hi = k[i] }
  printf "time ratio   (goal <= %s)                        %s\n", g, v
  printf "peak memory  (goal <= %s MB, flat within 10%%)      %s\n", m,
    (n > 0 && hi <= m * 1024 && hi <= 1.1 * lo) ? "met" : "NOT met" }'
