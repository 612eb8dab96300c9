#!/usr/bin/env bash
# Installs what building, running and testing need on a fresh Debian 12 machine.
# Idempotent: packages already present are skipped. Needs root (or sudo).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libmpg123-dev
  libboost1.74-dev libboost-thread1.74-dev
  libtinyxml-dev libfreetype-dev fonts-dejavu-core libglew-dev libdevil-dev libglu1-mesa-dev libgl-dev
  libcgal-dev libgmp-dev libmpfr-dev
  libbox2d-dev
  dpkg-dev
  libx11-dev xvfb xauth x11-utils xdotool imagemagick
  sox lame
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "install-deps: installing ${#missing[@]} Debian packages: ${missing[*]}"
  # apt's and dpkg's progress lines go to a log, shown only when a step fails.
  log=$(mktemp)
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "install-deps: apt could not install them" >&2
    exit 1
  fi
  rm -f "$log"
  echo "install-deps: installed them; apt checked each download against the signed package index"
fi

# Third-party sources fetched outside the repository (each step skips itself when done).
for step in "$here"/fetch-*.sh; do
  [ -e "$step" ] && bash "$step"
done
exit 0
