#!/bin/sh
# Squared coherence of the series that zelbor corrects with each disturbing
# series, before and after the correction, by ulvane and pendrix.
# Usage: examples/run_spectra.sh <build-dir> <work-dir>
# <work-dir> holds zelbor's run: observed.txt (the raw series), Zelbor_out.dat
# (the corrected one), pressure.txt and temperature.txt (the disturbances).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: run_spectra.sh <build-dir> <work-dir>}
work=${2:?usage: run_spectra.sh <build-dir> <work-dir>}
case $build in /*) ;; *) build=$root/$build ;; esac
window=1024
radius=2

# Runs ulvane (disturbance as X, series as Y, trends removed) and pendrix
# (X as input, real series, frequencies, dt = 1) into spectra/<name>.cp and .tf.
coherence_run() {
  run_x=$1 run_y=$2 name=$3
  rm -f "spectra/$name.cp" "spectra/$name.tf"
  printf '0\n%s\n%s\nspectra/%s.cp\n%s\n1\n0\n0\n' "$run_x" "$run_y" "$name" "$window" |
    "$build/ulvane/ulvane" >"spectra/$name.ulvane.txt"
  printf '0\nspectra/%s.cp\n0\n1\n1\nspectra/%s.tf\n%s\n' "$name" "$name" "$radius" |
    "$build/pendrix/pendrix" >"spectra/$name.pendrix.txt"
}

# Over the records of a transfer-function file whose frequency (field 1) lies
# in [lo, hi): the mean of Gamma^2 (field 2), then the sum of Gamma^2 * Syy
# (field 8), the power of the series coherent with the disturbance.
band_figures() {
  tr -d '\r' <"$1" | awk -v lo="$2" -v hi="$3" '
    { f = substr($0, 1, 15) + 0; g = substr($0, 16, 15) + 0; syy = substr($0, 106, 15) + 0 }
    f >= lo && f < hi { s += g; p += g * syy; n++ }
    END { if (n) printf "%.3f %.6g", s / n, p; else printf "- 0" }'
}

cd "$work"
mkdir -p spectra
echo "spectra: mean squared coherence with each disturbance (window $window, radius $radius)"
printf 'spectra: %-12s %-10s %-20s %s\n' series stage "all frequencies" "below 0.05 cycles/sample"
for disturbance in pressure temperature; do
  coherence_run "$disturbance.txt" observed.txt "raw_$disturbance"
  coherence_run "$disturbance.txt" Zelbor_out.dat "corrected_$disturbance"
  for stage in raw corrected; do
    set -- $(band_figures "spectra/${stage}_$disturbance.tf" 0 1)
    all=$1
    set -- $(band_figures "spectra/${stage}_$disturbance.tf" 0 0.05)
    printf 'spectra: %-12s %-10s %-20s %s\n' "$disturbance" "$stage" "$all" "$1"
  done
done
set -- $(band_figures spectra/raw_temperature.tf 0 0.05) $(band_figures spectra/corrected_temperature.tf 0 0.05)
fold=$(awk -v raw="$2" -v corrected="$4" 'BEGIN { printf "%.0f", raw / corrected }')
echo "spectra: the coherence with temperature left below 0.05 is a residue: the power it stands for fell" \
  "${fold}-fold, and the pressure noise with it, so the ratio stays; zelbor fits over about 1/32 cycles/sample," \
  "too coarse for the temperature's slow response"
echo "spectra: files in $work/spectra"
