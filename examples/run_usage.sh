#!/bin/sh
# Runs the scripted runs of docs/usage.md, in the order they stand, on the
# example data in <folder> (made anew), with the built programs on the PATH.
# A scripted run is the fenced block after a line
#   <!-- scripted run: makes FILE... -->
# It must end with status 0 and leave each FILE non-empty.
# Usage: examples/run_usage.sh <build-dir> <folder>
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: run_usage.sh <build-dir> <folder>}
folder=${2:?usage: run_usage.sh <build-dir> <folder>}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
case $folder in /*) ;; *) folder=$(pwd)/$folder ;; esac
guide=$root/docs/usage.md

"$root/examples/example_data.sh" "$build" "$folder"
blocks=$folder/scripted-runs
mkdir -p "$blocks"

# Block n goes to $blocks/n.sh, the files it makes to $blocks/n.files.
awk -v dir="$blocks" '
  /^<!-- scripted run: makes .* -->$/ {
    n++; files = $0
    sub(/^<!-- scripted run: makes /, "", files); sub(/ -->$/, "", files)
    print files > (dir "/" n ".files"); close(dir "/" n ".files")
    expect = 1; next
  }
  expect && /^```/ { expect = 0; inside = 1; next }
  expect { printf "docs/usage.md:%d: a scripted-run mark not followed by a fenced block\n", NR; bad = 1; exit 1 }
  inside && /^```/ { inside = 0; close(dir "/" n ".sh"); next }
  inside { print > (dir "/" n ".sh") }
  END { if (!bad && n == 0) { print "docs/usage.md: no scripted run"; exit 1 } }
' "$guide"

# Shows scripted run $n, the end of its console and why it failed; exits.
fail() {
  echo "usage: scripted run $n of docs/usage.md $1:" >&2
  sed 's/^/  | /' "$blocks/$n.sh" >&2
  tail -n 5 "$blocks/$n.console" >&2
  exit 1
}

PATH="$build/zelbor:$build/ulvane:$build/pendrix:$PATH"
export PATH
n=1
while [ -f "$blocks/$n.sh" ]; do
  (cd "$folder" && sh -eu "$blocks/$n.sh") >"$blocks/$n.console" 2>&1 || fail "failed"
  # An answer refused with a message means the run is not what the guide shows.
  if grep -q -e 'ERROR:' -e 'Too short !' -e 'Too long !' -e 'Maximum must be > Minimum !' "$blocks/$n.console"; then
    fail "had an answer refused"
  fi
  for file in $(cat "$blocks/$n.files"); do
    [ -s "$folder/$file" ] || fail "did not make $file"
  done
  n=$((n + 1))
done
for program in zelbor ulvane pendrix; do
  if ! grep -q "| *$program\$" "$blocks"/*.sh; then
    echo "usage: docs/usage.md has no scripted run of $program" >&2
    exit 1
  fi
done
echo "usage: the $((n - 1)) scripted runs of docs/usage.md ended with status 0 in $folder"
