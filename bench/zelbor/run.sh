#!/bin/sh
# Whole-program benchmark of zelbor on 10 series: wall time and peak memory,
# and the time a plain strtof loop needs to parse the same files.
# Usage: bench/zelbor/run.sh [build-dir] [samples ...]
#   build-dir: a Release build holding zelbor and the example generator
#              (default: build-bench-zelbor, configured and built here)
#   samples:   series lengths to run (default: 1000000 4000000)
# Goals: wall time at most 4 times the strtof loop; peak memory at most 32 MB
# and the same, within 10%, for every length.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-bench-zelbor}
case $build in /*) ;; *) build=$root/$build ;; esac
[ $# -gt 0 ] && shift
lengths=${*:-1000000 4000000}

"$root/scripts/install-deps.sh" --bench
if [ ! -x "$build/zelbor/zelbor" ] || [ ! -x "$build/examples/zelbor_example_series" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIBFILE_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target zelbor zelbor_example_series >/dev/null
fi
work=$build/bench-work/zelbor
mkdir -p "$work"
c++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$work/strtof_loop" "$root/bench/zelbor/strtof_loop.cpp"

# Prints "<seconds> <peak kB>" of a command run under /usr/bin/time.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null
  cat "$work/time.txt"
}

printf '%-10s %12s %12s %10s %14s\n' samples zelbor_s strtof_s ratio peak_MB
for n in $lengths; do
  data=$work/n$n
  rm -rf "$data"
  mkdir -p "$data"
  "$build/examples/zelbor_example_series" "$data" "$n" 9
  files="observed.txt pressure.txt temperature.txt noise_03.txt noise_04.txt noise_05.txt noise_06.txt"
  files="$files noise_07.txt noise_08.txt noise_09.txt"
  { echo "10, 1"; for f in $files; do echo "$f"; done; echo "1024, 512"; } >"$data/zelbor.inp"
  set -- $(cd "$data" && measure "$work/strtof_loop" $files)
  strtof_s=$1
  set -- $(cd "$data" && echo 0 | measure "$build/zelbor/zelbor")
  zelbor_s=$1
  peak_kb=$2
  awk -v n="$n" -v z="$zelbor_s" -v s="$strtof_s" -v m="$peak_kb" \
    'BEGIN { printf "%-10s %12.2f %12.2f %10.2f %14.1f\n", n, z, s, z / s, m / 1024 }'
  rm -rf "$data"
done
