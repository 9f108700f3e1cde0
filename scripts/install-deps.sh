#!/usr/bin/env bash
# Installs the Debian packages needed to build and test the library
# (clang and its runtime libraries, libFuzzer among them, for the fuzz targets).
set -euo pipefail
PACKAGES=(g++ cmake make pkg-config openssl ca-certificates
          libcurl4-openssl-dev libssl-dev rapidjson-dev libsimdjson-dev libboost-dev
          libcpp-httplib-dev libgtest-dev tzdata
          clang libclang-rt-14-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
