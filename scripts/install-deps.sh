#!/usr/bin/env bash
# Installs the Debian packages a target needs, only when missing:
#   (no option)  the build and the tests (make check)
#   --example    the build alone (make example)
#   --bench      the build, the tests and the benchmarks (make bench)
set -euo pipefail
build=(cmake ninja-build g++)
tests=(libgtest-dev clang libclang-rt-14-dev)
case "${1:-}" in
  "") needed=("${build[@]}" "${tests[@]}") ;;
  --example) needed=("${build[@]}") ;;
  --bench)
    needed=("${build[@]}" "${tests[@]}" libbenchmark-dev libfftw3-dev time python3-numpy python3-scipy) ;;
  *)
    echo "usage: install-deps.sh [--example | --bench]" >&2
    exit 2
    ;;
esac
missing=()
for pkg in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
