#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(cmake make g++ libgtest-dev libbenchmark-dev nlohmann-json3-dev git clang
          libclang-rt-14-dev libmpfr-dev libgraphviz-dev pkg-config chromium
          python3-websocket libcpp-httplib-dev help2man man-db dpkg-dev
          libzip-dev libexpat1-dev libjemalloc-dev libreoffice-calc-nogui python3-openpyxl)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
# Another program (an update, another install) may hold the package
# manager's lock for a while: wait for it rather than fail.
wait_lock=(-o DPkg::Lock::Timeout=900)
if fuser /var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock >/dev/null 2>&1; then
  echo "Waiting for another program to finish with the package manager..."
fi
$sudo_cmd apt-get "${wait_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get "${wait_lock[@]}" install -y -qq \
  "${missing[@]}" >/dev/null
