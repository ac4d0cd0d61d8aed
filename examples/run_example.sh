#!/bin/sh
# Demonstration: generates series, runs the programs on them, prints a summary,
# then runs the scripted runs of docs/usage.md on the same data.
# Usage: examples/run_example.sh <build-dir>
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac

# Residual variance of column 1 minus column 2 of a two-column input.
residual_variance() {
  awk 'NF == 2 { d = $1 - $2; s += d; q += d * d; n++ } END { m = s / n; printf "%.6g", q / n - m * m }'
}

# zelbor: remove a pressure-like and a temperature-like disturbance.
work=$build/example-work/zelbor
"$root/examples/example_data.sh" "$build" "$work"
(cd "$work" && "$build/zelbor/zelbor" <"$root/examples/zelbor_answers.txt" >console.txt)
count=$(wc -l <"$work/Zelbor_out.dat")
before=$(head -n "$count" "$work/observed.txt" | paste - "$work/signal.txt" | residual_variance)
after=$(tr -d '\r' <"$work/Zelbor_out.dat" | paste - "$work/signal.txt" | residual_variance)
echo "zelbor: $count corrected samples in $work/Zelbor_out.dat"
echo "zelbor: variance of (series - known signal): before $before, after $after"
"$root/examples/run_spectra.sh" "$build" "$work"
"$root/examples/run_usage.sh" "$build" "$build/example-work/usage"
