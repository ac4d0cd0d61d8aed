#!/usr/bin/env bash
# Runs each fuzz target for a while and prints one line per target: its runs,
# the time they took and its findings. The fuzzer's own output goes to
# <build>/logs/<target>.log, which a failing line names. Runs from any folder;
# the seed corpus is the repository's own.
#   run-fuzz.sh <build folder> <seconds> <target>...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
seconds=$2
shift 2
mkdir -p "$build/logs"
failed=0
for t in "$@"; do
  log="$build/logs/$t.log"
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len=8192 -timeout=60 \
    -artifact_prefix="$build/$t-" "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$log" 2>&1
  status=$?
  # The fuzzer's last line: "Done <runs> runs in <seconds> second(s)".
  read -r _ runs _ _ took _ <<<"$(grep '^Done [0-9]* runs in [0-9]* second' "$log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    printf '%-24s %10s runs in %s s, no findings\n' "$t" "${runs:-?}" "${took:-?}"
  else
    finding=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    printf '%-24s FAILED (status %d): finding %s; fuzzer output in %s\n' "$t" "$status" "${finding:-none saved}" "$log"
    failed=1
  fi
done
exit $failed
