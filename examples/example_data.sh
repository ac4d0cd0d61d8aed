#!/bin/sh
# Fills a folder, made anew, with the example data: the generated series and
# zelbor.inp.
# Usage: examples/example_data.sh <build-dir> <folder>
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: example_data.sh <build-dir> <folder>}
folder=${2:?usage: example_data.sh <build-dir> <folder>}
rm -rf "$folder"
mkdir -p "$folder"
"$build/examples/zelbor_example_series" "$folder" 20000 2
cp "$root/examples/zelbor.inp" "$folder/"
