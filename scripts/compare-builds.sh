#!/usr/bin/env bash
# Runs the reference scenarios with the programs of two builds and reports,
# scenario by scenario, whether console output, standard error, exit status and
# every file written are byte-identical; a difference is shown by the file's
# name, where it starts and the first differing lines of both sides.
#   compare-builds.sh <build-A> <build-B> [<out-folder>]
# Each build folder holds zelbor/zelbor, ulvane/ulvane and pendrix/pendrix. The
# out folder (default: a new one under $TMPDIR) keeps the inputs and both runs.
# Build X runs scenario S in <out>/X/S, its console goes to <out>/X/console/S:
# both builds see paths of equal length, and no output may contain them. Build
# A runs every scenario, then build B, so a clock reading would differ too.
# A scenario also checks on each build that it does what its name says (the
# message it must reach, its exit status, its file's length); a miss is
# reported as NOT-AS-NAMED.
# Exit status: 0 all identical, 1 a difference or a miss, 2 bad usage.
# shellcheck disable=SC2317  # the scenarios and their tools are called by name
set -uo pipefail
export LC_ALL=C

usage() {
  echo "usage: compare-builds.sh <build-A> <build-B> [<out-folder>]" >&2
  exit 2
}

if [ $# -lt 2 ] || [ $# -gt 3 ]; then usage; fi
absolute() { (cd "$1" 2>/dev/null && pwd) || { echo "compare-builds.sh: no folder $1" >&2; exit 2; }; }
build_a=$(absolute "$1") || exit 2
build_b=$(absolute "$2") || exit 2
for b in "$build_a" "$build_b"; do
  for p in zelbor ulvane pendrix; do
    [ -x "$b/$p/$p" ] || { echo "compare-builds.sh: $b/$p/$p is missing" >&2; exit 2; }
  done
done
out=${3:-$(mktemp -d "${TMPDIR:-/tmp}/compare-builds.XXXXXX")}
mkdir -p "$out" && out=$(absolute "$out") || exit 2
rm -rf "$out/A" "$out/B" "$out/inputs"
mkdir -p "$out/A" "$out/B" "$out/inputs"
inputs=$out/inputs
step_timeout=120

# ---------------------------------------------------------------- input data

# gen_set <prefix> <series> <samples> <seed>: <prefix>1.txt ... <prefix><series>.txt.
# Series 2 on are AR(1) noise records with a slow wave each; series 1 is a
# tide-like signal plus a share of every noise record plus its own noise.
gen_set() {
  awk -v prefix="$inputs/$1" -v m="$2" -v n="$3" -v seed="$4" 'BEGIN {
    pi = 3.14159265358979
    for (j = 1; j <= m; j++) { x[j] = seed * 7919 + j * 104729; ar[j] = 0 }
    for (i = 1; i <= n; i++) {
      mix = 0
      for (j = 1; j <= m; j++) {
        x[j] = (16807 * x[j]) % 2147483647
        ar[j] = 0.9 * ar[j] + (x[j] / 2147483647 - 0.5)
        if (j > 1) {
          v[j] = ar[j] + 0.3 * j * sin(2 * pi * i / (37 + 11 * j))
          mix += v[j] * (0.9 - 0.07 * j)
        }
      }
      v[1] = 5 * sin(2 * pi * i / 745) + 3 * sin(2 * pi * i / 1440) + 0.002 * i + mix + 0.2 * ar[1]
      for (j = 1; j <= m; j++) printf "%.6f\n", v[j] > (prefix j ".txt")
    }
  }'
}

# gen_complex <file> <samples> <seed>: two numbers a sample.
gen_complex() {
  awk -v n="$2" -v seed="$3" 'BEGIN {
    x = seed * 7919 + 17; re = 0; im = 0
    for (i = 1; i <= n; i++) {
      x = (16807 * x) % 2147483647; re = 0.8 * re + (x / 2147483647 - 0.5)
      x = (16807 * x) % 2147483647; im = 0.8 * im + (x / 2147483647 - 0.5)
      printf "%.6f %.6f\n", re + cos(i / 9.0), im + sin(i / 9.0)
    }
  }' >"$inputs/$1"
}

make_inputs() {
  gen_set s 10 4096 1       # s1..s10: the ordinary sets, 4096 samples
  gen_set big 10 100000 2   # big1..big10: the large run
  gen_set u 2 6000 3        # u1, u2: ulvane's real pair
  gen_complex c1.txt 3000 4
  gen_complex c2.txt 3000 5
  # s2 with a spike every 397 samples.
  awk 'NR % 397 == 0 { printf "%.6f\n", $1 + (NR % 2 ? 80 : -60); next } { print }' "$inputs/s2.txt" \
    >"$inputs/spiky.txt"
  # s3 with a word at line 3001: the series ends there.
  awk 'NR == 3001 { print "gap"; next } { print }' "$inputs/s3.txt" >"$inputs/gap.txt"
  # s2 constant from sample 2049 on: windows 3 on see a straight line.
  awk 'NR > 2048 { print "2.500000"; next } { print }' "$inputs/s2.txt" >"$inputs/flat_tail.txt"
  awk 'BEGIN { for (i = 1; i <= 4096; i++) print "1.250000" }' >"$inputs/flat.txt"
  for i in 1 2 3; do sed 's/$/\r/' "$inputs/s$i.txt" >"$inputs/crlf$i.txt"; done
  head -n 63 "$inputs/s2.txt" >"$inputs/short63.txt"
  head -n 1 "$inputs/u1.txt" >"$inputs/one_sample.txt"
}

# ---------------------------------------------------------------- scenario tools

# take <file>...: copies input files into the scenario folder.
take() { cp -- "${@/#/$inputs/}" .; }

# inp <nser> <ncomp> <leng> <shift> <file>...: writes zelbor.inp.
inp() {
  local nser=$1 ncomp=$2 leng=$3 shift_=$4
  shift 4
  { printf '%s, %s\n' "$nser" "$ncomp"; printf '%s\n' "$@"; printf '%s, %s\n' "$leng" "$shift_"; } >zelbor.inp
}

# execute <program> <input>: runs a program of the build under test with that
# standard input; stdout, stderr and the exit status (124: timed out) go to
# $console/<step>.<program>.*, named by $last.
execute() {
  step=$((step + 1))
  last=$console/$step.$1
  if [ -z "$2" ]; then
    TMPDIR=$tmp timeout "$step_timeout" "$build/$1/$1" </dev/null >"$last.stdout" 2>"$last.stderr"
  else # a here-string adds the final newline
    TMPDIR=$tmp timeout "$step_timeout" "$build/$1/$1" <<<"${2%$'\n'}" >"$last.stdout" 2>"$last.stderr"
  fi
  echo $? >"$last.status"
}

# run <program> [<answer>...]: the answers one a line on standard input (none:
# an empty input).
run() {
  local program=$1 input=
  shift
  [ $# -eq 0 ] || printf -v input '%s\n' "$@"
  execute "$program" "$input"
}

# run_input <program> <text>: standard input given byte for byte (printf %b;
# the text ends with a newline).
run_input() {
  local input
  printf -v input '%b' "$2"
  execute "$1" "$input"
}

# miss <text>: records that the scenario did not do what it is named for.
miss() { echo "step $step: $*" >>"$misses"; }

# want_status <n>: the last step ended with status n.
want_status() {
  local got
  read -r got <"$last.status"
  [ "$got" = "$1" ] || miss "exit status $got, expected $1"
}

# want <file> <text>: <file> (stdout, stderr or a file of the folder) holds text.
want() {
  local file=$1
  case $file in stdout | stderr) file=$last.$file ;; esac
  grep -qF -- "$2" "$file" 2>/dev/null || miss "'$2' not in $1"
}

# want_count <text> <n>: n lines of the last console output hold text.
want_count() {
  local got
  got=$(grep -cF -- "$1" "$last.stdout")
  [ "$got" = "$2" ] || miss "'$1' on $got console lines, expected $2"
}

# want_lines <file> <n>: <file> has n lines.
want_lines() {
  local got
  got=$(wc -l 2>/dev/null <"$1" || echo none)
  [ "$got" = "$2" ] || miss "$1 has $got lines, expected $2"
}

# want_every <file> <text>: every line of <file> begins with text.
want_every() {
  awk -v text="$2" 'index($0, text) != 1 { bad = 1 } END { exit bad }' "$1" 2>/dev/null ||
    miss "a line of $1 does not begin with '$2'"
}

# finished: the last step reached the normal end of its run.
finished() { want_status 0; want stdout "Stop - Program terminated."; }

# ---------------------------------------------------------------- zelbor scenarios

zelbor_series() { # zelbor_series <nser> <ncomp>: s1..s<nser>, window 512, shift 256, no band.
  local files=() i
  for ((i = 1; i <= $1; i++)); do files+=("s$i.txt"); done
  take "${files[@]}"
  inp "$1" "$2" 512 256 "${files[@]}"
  run zelbor 0
  finished
  want stdout "It will be"
  want_lines Zelbor_out.dat 4096
}
zelbor_2_series() { zelbor_series 2 1; }
zelbor_3_series() { zelbor_series 3 1; }
zelbor_4_series() { zelbor_series 4 2; }
zelbor_5_series() { zelbor_series 5 1; }
zelbor_6_series() { zelbor_series 6 6; }
zelbor_7_series() { zelbor_series 7 1; }
zelbor_8_series() { zelbor_series 8 3; }
zelbor_10_series() { zelbor_series 10 1; }

zelbor_one_band() {
  take s1.txt s2.txt s3.txt
  inp 3 1 1024 512 s1.txt s2.txt s3.txt
  run zelbor 1 1 300 2000
  finished
  want_lines Zelbor_out.dat 4096
}

zelbor_five_bands() {
  take s1.txt s2.txt s3.txt s4.txt
  inp 4 1 512 256 s1.txt s2.txt s3.txt s4.txt
  run zelbor 1 5 2 3 10 20 40 41 60 400 500 1000
  finished
  want_lines Zelbor_out.dat 4096
}

# Every refusal: suppression 2 and 1.0, band counts 0 and 6, a word, minimum
# 1.5, a maximum equal to and one below the minimum.
zelbor_refused_band_answers() {
  take s1.txt s2.txt
  inp 2 1 512 256 s1.txt s2.txt
  run zelbor 2 1.0 x 1 0 6 2 1.5 10 10 10 5 10 20 30 60
  finished
  want_count "when computing the transfer function (0/1) ?" 4
  want_count "What is the number of frequency bands ?" 3
  want_count "Maximum must be > Minimum !" 2
  want_count "Minimum period for the band #           1" 4
  want_count "Minimum period for the band #           2" 1
  want_lines Zelbor_out.dat 4096
}

# A lone comma for band 2's minimum keeps the period given before it.
zelbor_lone_comma() {
  take s1.txt s2.txt s3.txt
  inp 3 1 512 256 s1.txt s2.txt s3.txt
  run zelbor 1 2 10 20 , 40
  finished
  want_count "Minimum period for the band #           2" 1
  want_lines Zelbor_out.dat 4096
}

zelbor_overlap_none() { # shift = window
  take s1.txt s2.txt s3.txt
  inp 3 1 1000 1000 s1.txt s2.txt s3.txt
  run zelbor 0
  finished
  want stdout "It will be            4"
  want_lines Zelbor_out.dat 4000
}

zelbor_overlap_one() { # shift = window - 1
  take s1.txt s2.txt s3.txt
  inp 3 2 1000 999 s1.txt s2.txt s3.txt
  run zelbor 0
  finished
  want stdout "It will be            4"
  want_lines Zelbor_out.dat 3997
}

zelbor_spikes() {
  take s1.txt spiky.txt s3.txt
  inp 3 2 512 128 s1.txt spiky.txt s3.txt
  run zelbor 0
  finished
  want_lines Zelbor_out.dat 4096
}

zelbor_unreadable_line() { # the series ends at line 3001: N = 3000
  take s1.txt s2.txt gap.txt
  inp 3 1 512 256 s1.txt s2.txt gap.txt
  run zelbor 0
  finished
  want_lines Zelbor_out.dat 2816
}

zelbor_crlf_input() {
  take crlf1.txt crlf2.txt crlf3.txt
  printf '3, 1\r\ncrlf1.txt\r\ncrlf2.txt\r\ncrlf3.txt\r\n512, 256\r\n' >zelbor.inp
  run_input zelbor '1\r\n1\r\n30\r\n60\r\n'
  finished
  want_lines Zelbor_out.dat 4096
}

zelbor_one_window() { # Leng above N: one window of all 4096 samples
  take s1.txt s2.txt s3.txt
  inp 3 1 5000 100 s1.txt s2.txt s3.txt
  run zelbor 0
  finished
  want_lines Zelbor_out.dat 4096
}

# zelbor_input_error <message> <nser> <ncomp> <leng> <shift> <file>...
zelbor_input_error() {
  local message=$1
  shift
  take s1.txt s2.txt short63.txt
  inp "$@"
  run zelbor 0
  finished
  want Zelbor_out.dat "$message"
}
zelbor_error_first_record() {
  zelbor_input_error "First record of the input file is illegal!" 2.5 1 512 256 s1.txt s2.txt
}
zelbor_error_series_count() {
  zelbor_input_error "2 <= Nser <= 10 !" 11 1 512 256 s1.txt s2.txt
}
zelbor_error_corrected_series() {
  zelbor_input_error "1 <= * <=            2" 2 3 512 256 s1.txt s2.txt
}
zelbor_error_missing_series() {
  zelbor_input_error "One of the files for time series does not exist !" 3 1 512 256 s1.txt s2.txt none.txt
}
zelbor_error_short_series() {
  zelbor_input_error "Time series are too short ( <= 64)" 2 1 64 32 s1.txt short63.txt
}
zelbor_error_short_window() {
  zelbor_input_error "Length of the time window must be => 64 !" 2 1 63 32 s1.txt s2.txt
}
zelbor_error_zero_shift() {
  zelbor_input_error "Window\`s shift must be => 1 !" 2 1 512 0 s1.txt s2.txt
}
zelbor_error_shift_above_window() {
  zelbor_input_error "Window\`s shift must be <= its length." 2 1 512 513 s1.txt s2.txt
}

zelbor_no_parameter_file() {
  run zelbor ""
  finished
  want stdout "Press <Enter> to terminate the program..."
  want Zelbor_out.dat "1 <= Lshift <= Leng."
}

zelbor_parameter_file_ends_early() { # a file name short
  take s1.txt s2.txt s3.txt
  printf '3, 1\ns1.txt\ns2.txt\n' >zelbor.inp
  run zelbor 0
  want_status 2
  want stderr "end of file before the name of series 3"
}

zelbor_console_ends() { # the input ends before band 2
  take s1.txt s2.txt
  inp 2 1 512 256 s1.txt s2.txt
  run zelbor 1 2 10 20
  want_status 2
  want stderr "end of file on the console input"
}

zelbor_degenerate_first_window() { # a constant noise record
  take s1.txt flat.txt s3.txt
  inp 3 1 512 256 s1.txt flat.txt s3.txt
  run zelbor 0
  want_status 0
  want stdout "Spectral matrix degenerates."
  want_lines Zelbor_out.dat 0
}

zelbor_degenerate_later_window() { # a noise record constant from window 3 on
  take s1.txt flat_tail.txt s3.txt
  inp 3 1 1024 1024 s1.txt flat_tail.txt s3.txt
  run zelbor 0
  want_status 0
  want stdout "Spectral matrix degenerates."
  want_lines Zelbor_out.dat 2048
}

zelbor_proportional_records() { # a noise record twice another
  take s1.txt s2.txt
  awk '{ printf "%.6f\n", 2 * $1 }' s2.txt >twin.txt
  inp 3 1 512 256 s1.txt s2.txt twin.txt
  run zelbor 0
  want_status 0
  want stdout "Spectral matrix degenerates."
  want_lines Zelbor_out.dat 0
}

zelbor_large() { # 10 series of 100,000 samples
  take big{1..10}.txt
  inp 10 1 4096 2048 big{1..10}.txt
  run zelbor 1 1 1000 5000
  finished
  want_lines Zelbor_out.dat 98304
}

# ---------------------------------------------------------------- ulvane scenarios

# ulvane_real <trend> <difference>: u1 as X, u2 as Y, window 1024, no band.
ulvane_real() {
  take u1.txt u2.txt
  run ulvane 0 u1.txt u2.txt out.cp 1024 "$1" "$2" 0
  finished
  want stdout "The            6-th interval was processed..."
  want_lines out.cp 1024
}
ulvane_real_plain() { ulvane_real 0 0; }
ulvane_real_trend() { ulvane_real 1 0; }
ulvane_real_difference() { ulvane_real 0 1; }
ulvane_real_trend_difference() { ulvane_real 1 1; }

ulvane_real_bands() {
  take u1.txt u2.txt
  run ulvane 0 u1.txt u2.txt out.cp 700 1 1 1 3 2 2.5 8 16 500 5000
  finished
  want_lines out.cp 1024
}

ulvane_complex() {
  take c1.txt c2.txt
  run ulvane 1 c1.txt c2.txt out.cp 512
  finished
  want_lines out.cp 512
}

# Refusals: kind 2, a missing input, an existing output, an output in a missing
# folder, windows 63 and 101 (series longer), trend 2, difference x, bands 5,
# band count 0, minimum 1.5, a maximum below the minimum.
ulvane_refused_answers() {
  take u1.txt u2.txt
  echo keep >old.cp
  run ulvane 2 0 none.txt u1.txt u2.txt old.cp nodir/q.cp out.cp 63 101 1024 2 1 x 0 5 1 0 1 1.5 20 10 20 30
  finished
  want stdout "ERROR: Wrong filename !"
  want stdout "ERROR: Such filename already exists !"
  want stdout "ERROR: Cannot create file 'nodir/q.cp': No such file or directory !"
  want_count "Too short !" 2
  want_count "Maximum must be > Minimum !" 1
  want_count "Minimum period for the band #           1" 3
  want_count "if complex - give 1" 2
  want_count "Must linear trends be removed" 2
  want_count "interval before making FFT ? (0/1)" 2
  want_count "after making FFT (0/1) ?" 2
  want_lines out.cp 1024
  want old.cp keep
}

ulvane_short_series() {
  take one_sample.txt u2.txt
  run ulvane 0 one_sample.txt u2.txt out.cp 128 0 0 0
  want_status 0
  want stdout "Series must hold at least 2 samples !"
}

ulvane_one_interval() { # window above the series: one interval, Nfour 8192
  take u1.txt u2.txt
  run ulvane 0 u1.txt u2.txt out.cp 7000 1 0 0
  finished
  want stdout "The            1-th interval was processed..."
  want_lines out.cp 8192
}

ulvane_unequal_lengths() { # Y shorter: gap.txt ends at 3000 samples
  take u1.txt gap.txt
  run ulvane 0 u1.txt gap.txt out.cp 256 0 1 0
  finished
  want_lines out.cp 256
}

ulvane_console_ends() { # the input ends at the trend question
  take u1.txt u2.txt
  run ulvane 0 u1.txt u2.txt out.cp 1024
  want_status 2
  want stderr "end of file on the console input"
}

# ---------------------------------------------------------------- pendrix scenarios

real_cp() { # real_cp <window>: out.cp of u1, u2 with trends removed
  take u1.txt u2.txt
  run ulvane 0 u1.txt u2.txt out.cp "$1" 1 0 0
  finished
}

complex_cp() { # complex_cp <window>: out.cp of c1, c2
  take c1.txt c2.txt
  run ulvane 1 c1.txt c2.txt out.cp "$1"
  finished
}

# pendrix_ends <file> <records>: the last step ended normally with that file.
pendrix_ends() {
  want_status 0
  want stdout "Output file: Freq./Per., Gamma^2, Amp, Cos, Sin, Fi, Sxx, Syy"
  want stdout "periodograms frequency averaging = ?"
  want_lines "$1" "$2"
}

pendrix_real_x_periods() {
  real_cp 1024
  run pendrix 0 out.cp 0 0 1 out.tf 2
  pendrix_ends out.tf 511
}

pendrix_real_y_frequencies() {
  real_cp 1024
  run pendrix 1 out.cp 0 1 60 out.tf 3
  pendrix_ends out.tf 511
}

pendrix_real_radii() { # radii 1, 17 and 200 (> Nrec/2 = 128)
  real_cp 256
  run pendrix 0 out.cp 0 1 1 r1.tf 1
  pendrix_ends r1.tf 127
  run pendrix 0 out.cp 0 0 2.5 r17.tf 17
  pendrix_ends r17.tf 127
  run pendrix 1 out.cp 0 1 0.5 r200.tf 200
  pendrix_ends r200.tf 127
}

pendrix_complex_x_frequencies() {
  complex_cp 512
  run pendrix 0 out.cp 1 1 12.42 4 1 out.tf 1
  pendrix_ends out.tf 511
}

pendrix_complex_y_periods() {
  complex_cp 512
  run pendrix 1 out.cp 1 0 24 2 0.5 out.tf 5
  pendrix_ends out.tf 511
}

pendrix_complex_radii() { # radii 2, 100 and 400 (> Nrec/2 = 256)
  complex_cp 512
  run pendrix 0 out.cp 1 1 -12 3 1 r2.tf 2
  pendrix_ends r2.tf 511
  run pendrix 1 out.cp 1 0 8 2 1 r100.tf 100
  pendrix_ends r100.tf 511
  run pendrix 0 out.cp 1 1 8 8 2 r400.tf 400
  pendrix_ends r400.tf 511
}

pendrix_demodulation_zero() { # T_d = 0: frequencies Infinity, periods 0
  complex_cp 256
  run pendrix 0 out.cp 1 1 0 2 1 freq.tf 3
  pendrix_ends freq.tf 255
  want_every freq.tf "       Infinity  "
  run pendrix 0 out.cp 1 0 0 2 1 per.tf 3
  pendrix_ends per.tf 255
  want_every per.tf "    0.00000    "
}

# Refusals: choice 2 and x, a missing file, kind 5, abscissa -1, dt 0 and -2 and
# abc, an existing output, radius 0 and Nrec and x.
pendrix_refused_real() {
  real_cp 256
  echo keep >old.tf
  run pendrix 2 x 1 none.cp out.cp 5 0 -1 1 0 -2 abc 1 old.tf out.tf 0 256 x 7
  pendrix_ends out.tf 127
  want_count 'the Y-signal is the "input" - give 1' 3
  want stdout "ERROR: Wrong filename !"
  want_count "if they were complex - give 1" 2
  want_count "if frequencies - give 1" 2
  want_count "What is the value of sampling time interval= ?" 4
  want stdout "ERROR: Such filename already exists !"
  want_count "periodograms frequency averaging = ?" 4
  want old.tf keep
}

# Refusals of the complex questions: T_d abc, decimation 1 and 0, dt 0 and -1.
pendrix_refused_complex() {
  complex_cp 256
  run pendrix 0 out.cp 1 1 abc 12.42 1 0 4 0 -1 0.5 out.tf 9
  pendrix_ends out.tf 255
  want_count "(measured in units of Delta_t) = ?" 2
  want_count "What was the step of decimation = ?" 3
  want_count "What was the sampling time interval = ?" 3
}

pendrix_records_not_power_of_two() {
  real_cp 256
  head -n 100 out.cp >cut.cp
  run pendrix 0 cut.cp 0 0 1 out.tf 2
  want_status 0
  want stdout "Number of records must be integer 2**m !"
}

pendrix_single_record() {
  real_cp 256
  head -n 1 out.cp >cut.cp
  run pendrix 0 cut.cp 0 0 1 out.tf 2
  want_status 0
  want stdout "Number of records must be at least 2 !"
}

pendrix_console_ends() { # the input ends at the radius
  real_cp 256
  run pendrix 0 out.cp 0 0 1 out.tf
  want_status 2
  want stderr "end of file on the console input"
}

scenarios=(
  zelbor_2_series zelbor_3_series zelbor_4_series zelbor_5_series zelbor_6_series zelbor_7_series
  zelbor_8_series zelbor_10_series zelbor_one_band zelbor_five_bands zelbor_refused_band_answers
  zelbor_lone_comma
  zelbor_overlap_none zelbor_overlap_one zelbor_spikes zelbor_unreadable_line zelbor_crlf_input
  zelbor_one_window zelbor_error_first_record zelbor_error_series_count zelbor_error_corrected_series
  zelbor_error_missing_series zelbor_error_short_series zelbor_error_short_window zelbor_error_zero_shift
  zelbor_error_shift_above_window zelbor_no_parameter_file zelbor_parameter_file_ends_early
  zelbor_console_ends zelbor_degenerate_first_window zelbor_degenerate_later_window
  zelbor_proportional_records zelbor_large
  ulvane_real_plain ulvane_real_trend ulvane_real_difference ulvane_real_trend_difference
  ulvane_real_bands ulvane_complex ulvane_refused_answers ulvane_short_series ulvane_one_interval
  ulvane_unequal_lengths ulvane_console_ends
  pendrix_real_x_periods pendrix_real_y_frequencies pendrix_real_radii pendrix_complex_x_frequencies
  pendrix_complex_y_periods pendrix_complex_radii pendrix_demodulation_zero pendrix_refused_real
  pendrix_refused_complex pendrix_records_not_power_of_two pendrix_single_record pendrix_console_ends
)

# ---------------------------------------------------------------- running and comparing

# run_all <build> <side>: every scenario with one build in <out>/<side>.
run_all() {
  build=$1
  local side=$out/$2
  tmp=$side/tmp
  mkdir -p "$tmp" "$side/misses" "${scenarios[@]/#/$side/}" "${scenarios[@]/#/$side/console/}"
  for name in "${scenarios[@]}"; do
    console=$side/console/$name
    misses=$side/misses/$name
    step=0
    (cd "$side/$name" && "$name")
  done
  rmdir "$tmp" 2>/dev/null || echo "$tmp: a program left files in its temporary folder" >>"$side/leftovers"
}

# show_difference <path>: where A's and B's copies of a file part, their line
# counts, then three lines of each from the first differing line, as sed's l
# shows them (carriage returns and trailing blanks visible, $ at the end).
show_difference() {
  local where line side
  where=$(cmp -- "$out/A/$1" "$out/B/$1" 2>&1)
  where=${where//"$out/"/}
  where=${where#*differ: }
  where=${where#cmp: }
  case $where in EOF*) ;; *) where="first difference at $where" ;; esac
  line=$(sed -n 's/.*line \([0-9]*\).*/\1/p' <<<"$where")
  echo "    $where; lines: A $(wc -l <"$out/A/$1"), B $(wc -l <"$out/B/$1")"
  for side in A B; do
    sed -n "${line:-1},+2{l 0
}" "$out/$side/$1" | cut -c 1-200 | sed "s/^/    $side: /"
  done
}

# An awk function: the scenario a path relative to a side belongs to.
scenario_of='function scenario_of(p, part) {
  split(p, part, "/"); return part[1] == "console" ? part[2] : part[1] }'

# findings: one line per finding, "<scenario> <kind> <path>", the path
# relative to a side: files that differ or that one build only wrote (one
# pass over both trees), files that hold their side's folder path, misses.
findings() {
  (cd "$out" && diff -rq --exclude=misses --exclude=tmp --exclude=leftovers A B) |
    awk "$scenario_of"'
      /^Files / { p = substr($2, 3); kind = "differs" }
      /^Only in / { d = $3; sub(/:$/, "", d); p = substr(d "/" $4, 3); kind = "only-" substr(d, 1, 1) }
      !/^Files / && !/^Only in / { print "? unexpected " $0; next }
      { print scenario_of(p), kind, p }'
  local side
  for side in A B; do
    (cd "$out/$side" && grep -rlF -- "$out/$side" . 2>/dev/null) |
      awk -v side="$side" "$scenario_of"'{ p = substr($0, 3); print scenario_of(p), "path-" side, p }'
    (cd "$out/$side/misses" && grep -H . -- * 2>/dev/null) |
      awk -v side="$side" '{ i = index($0, ":")
        print substr($0, 1, i - 1), "miss-" side, substr($0, i + 1) }'
  done
}

# describe <kind> <path>: the report lines of one finding.
describe() {
  case $1 in
    differs)
      echo "  $2 differs:"
      show_difference "$2"
      ;;
    only-A | only-B) echo "  $2: written by build ${1#only-} only" ;;
    path-A | path-B) echo "  $2 holds its folder path (build ${1#path-})" ;;
    miss-A | miss-B) echo "  not as named on build ${1#miss-}: $2" ;;
    *) echo "  $1 $2" ;;
  esac
}

# report: one line per scenario, SAME, DIFFERENT or, when the only findings are
# misses, NOT-AS-NAMED; the findings under it.
report() {
  local failed=0 name kind path side
  declare -A found=() differs=()
  while read -r name kind path; do
    found[$name]+=$(describe "$kind" "$path")$'\n'
    case $kind in miss-*) ;; *) differs[$name]=1 ;; esac
  done < <(findings)
  for name in "${scenarios[@]}"; do
    if [ -z "${found[$name]:-}" ]; then
      printf 'SAME          %s\n' "$name"
    else
      printf '%-13s %s\n%s' "$([ -n "${differs[$name]:-}" ] && echo DIFFERENT || echo NOT-AS-NAMED)" "$name" \
        "${found[$name]}"
      failed=1
    fi
    unset "found[$name]"
  done
  for name in "${!found[@]}"; do printf 'OUTSIDE       %s\n%s' "$name" "${found[$name]}"; failed=1; done
  for side in A B; do
    [ -f "$out/$side/leftovers" ] && { cat "$out/$side/leftovers"; failed=1; }
  done
  return $failed
}

for name in "${scenarios[@]}"; do
  declare -F "$name" >/dev/null || { echo "compare-builds.sh: no scenario function $name" >&2; exit 2; }
done
start=$SECONDS
make_inputs
# One build after the other: a clock reading in an output then differs.
run_all "$build_a" A
run_all "$build_b" B
report
status=$?
echo "compare-builds: ${#scenarios[@]} scenarios, A = $build_a, B = $build_b," \
  "$((SECONDS - start)) s; outputs in $out"
if [ $status -eq 0 ]; then
  echo "compare-builds: all identical"
else
  echo "compare-builds: differences found, or a scenario not as named"
fi
exit $status
