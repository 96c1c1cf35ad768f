#!/usr/bin/env bash
# Installs what is missing, builds, and prepares the working folder run/ with
# the stand-in assets. Safe to run again: every step is incremental.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

packages=(cmake g++ ninja-build pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libvorbis-dev libogg-dev libgtest-dev libbenchmark-dev fonts-ipafont-gothic fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
build() {  # build <dir> [cmake options...]
  local dir="$1"; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs"
}

build "$root/build"

# The stand-in pictures and sounds are generated, never downloaded.
mkdir -p "$root/run/Replay"
if [ -x "$root/build/kvorn-assetgen" ]; then
  want="$("$root/build/kvorn-assetgen" --version 2>/dev/null || true)"
  have="$(cat "$root/run/.assets-version" 2>/dev/null || true)"
  if [ -z "$want" ] || [ "$want" != "$have" ]; then
    echo "Generating the stand-in assets into run/"
    "$root/build/kvorn-assetgen" "$root/run"
  fi
fi
