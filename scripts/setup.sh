#!/usr/bin/env bash
# Installs what is missing, builds, and prepares the working folder run/ with
# the stand-in assets. Safe to run again: every step is incremental.
#
#   scripts/setup.sh           everything: both editions, the tools, the tests
#                              and the benchmarks
#   scripts/setup.sh --play    only what playing needs: both editions and the
#                              asset generator
#   scripts/setup.sh --sanitize  also builds the tests with Clang under
#                              AddressSanitizer and UndefinedBehaviorSanitizer
#                              into build-sanitize/, and the kit's tests under
#                              ThreadSanitizer into build-tsan/ (the test
#                              script's second and third runs)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

play_only=0
sanitize=0
for arg in "$@"; do
  case "$arg" in
    --play) play_only=1 ;;
    --sanitize) sanitize=1 ;;
    *) echo "usage: scripts/setup.sh [--play] [--sanitize]" >&2; exit 2 ;;
  esac
done

packages=(cmake g++ ninja-build pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev
  libvorbis-dev libogg-dev libspng-dev zlib1g-dev libgtest-dev libbenchmark-dev fonts-ipafont-gothic fonts-dejavu-core)
# The tests run the window on a display of their own, and take it away.
((play_only)) || packages+=(xvfb)
((sanitize)) && packages+=(clang)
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

# configure <dir> <c++ compiler> [cmake options...]: a build folder made with
# another compiler is made afresh, since CMake cannot switch it in place.
configure() {
  local dir="$1" cxx; cxx="$(command -v "$2")"; shift 2
  local cached
  cached="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)"
  if [ -n "$cached" ] && [ "$(readlink -f "$cached")" != "$(readlink -f "$cxx")" ]; then
    rm -rf "$dir"
    cached=""
  fi
  [ -n "$cached" ] || set -- -DCMAKE_CXX_COMPILER="$cxx" "$@"
  cmake -S "$root" -B "$dir" -G Ninja -DKVORN_WERROR=ON "$@" >/dev/null
}

configure "$root/build" g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
if ((play_only)); then
  cmake --build "$root/build" -j "$jobs" --target kvorn kvorn-base kvorn-assetgen
else
  cmake --build "$root/build" -j "$jobs"
fi

# The stand-in pictures and sounds are generated, never downloaded.
mkdir -p "$root/run/Replay"
want="$("$root/build/kvorn-assetgen" --version 2>/dev/null || true)"
have="$(cat "$root/run/.assets-version" 2>/dev/null || true)"
if [ -z "$want" ] || [ "$want" != "$have" ]; then
  echo "Generating the stand-in assets into run/"
  "$root/build/kvorn-assetgen" "$root/run"
fi

# The second compiler builds the checked builds, so every change is compiled by
# both GCC and Clang. Only the kit runs threads of its own (the loading
# workers, the sound thread) beside the frame's and a signal handler: its
# tests are the ThreadSanitizer build.
if ((sanitize)); then
  configure "$root/build-sanitize" clang++ -DCMAKE_BUILD_TYPE=Debug -DKVORN_SANITIZE=ON -DKVORN_BENCHMARKS=OFF
  configure "$root/build-tsan" clang++ -DCMAKE_BUILD_TYPE=Debug -DKVORN_SANITIZE_THREADS=ON -DKVORN_BENCHMARKS=OFF
  # Side by side: the small one fills the large one's slower stretches
  # (linking, the last few files); its output is shown when it fails.
  tsan_log="$root/build-tsan/build.log"
  cmake --build "$root/build-tsan" -j "$jobs" --target kvorn_platform_tests >"$tsan_log" 2>&1 &
  tsan=$!
  cmake --build "$root/build-sanitize" -j "$jobs" --target kvorn_tests kvorn-headless kvorn kvorn-base
  if ! wait "$tsan"; then
    cat "$tsan_log" >&2
    exit 1
  fi
fi
