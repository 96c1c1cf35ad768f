#!/usr/bin/env bash
# Measures the window program as a player without a GPU would run it: a
# scripted versus match in a real window under Xvfb (software rendering), the
# game pinned to two cores. Prints frames shown per second, whether frame
# skipping came on, the CPU the game used and its peak resident memory.
#
#   scripts/measure-window.sh [--frames N] [--cores LIST] [--wm] [--full-screen]
#                             [--screenshot FILE] [--busy N] [--cpu SIDE]...
#                             [--frame-times FILE]
#
# --cores takes what taskset -c takes: single cores and ranges, comma
# separated (0,1 or 0-1 or 0-1,3). --wm runs a small window manager on the X
# server; --screenshot saves the whole X screen as PNG near the end of the run
# (to check the full-screen picture). --busy N (a whole number, 0 or more)
# runs N endless shell loops on each of the game's cores beside it, a machine
# busy with other work. --cpu hands a side of the match to the CPU as
# kvorn-headless --cpu does (both sides then play by themselves).
# --frame-times saves the game's per-frame times (kvorn-headless
# --frame-times) to FILE. Installs Xvfb (and twm, x11-apps, imagemagick when
# asked for) with apt-get when missing.
#
# The X server runs on the game's cores too: every frame waits for it to take
# the picture, and on the other cores its share would follow whatever else
# the machine is doing rather than what is measured here.
#
# Everything the script starts ends with it, also when it is killed: each such
# process gets SIGTERM from the kernel once the script is gone (a SIGKILL
# leaves the script no chance to end them itself).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage_error() {
  echo "measure-window.sh: $1" >&2
  echo "usage: scripts/measure-window.sh [--frames N] [--cores LIST] [--wm] [--full-screen]" \
    "[--screenshot FILE] [--busy N] [--cpu SIDE]... [--frame-times FILE]" >&2
  exit 2
}

frames=1800
cores=0,1
wm=0
full_screen=0
screenshot=""
busy=0
cpu_sides=()
frame_times=""
while (($#)); do
  case "$1" in
    --frames | --cores | --screenshot | --busy | --cpu | --frame-times)
      (($# >= 2)) || usage_error "$1 needs a value" ;;
  esac
  case "$1" in
    --frames) frames="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --wm) wm=1; shift ;;
    --full-screen) full_screen=1; shift ;;
    --screenshot) screenshot="$2"; shift 2 ;;
    --busy) busy="$2"; shift 2 ;;
    --cpu) cpu_sides+=(--cpu "$2"); shift 2 ;;
    --frame-times) frame_times="$2"; shift 2 ;;
    *) usage_error "unknown option $1" ;;
  esac
done
if ! [[ $frames =~ ^[0-9]+$ ]] || ((10#$frames == 0)); then
  usage_error "--frames must be a whole number above 0, not '$frames'"
fi
frames=$((10#$frames))
[[ $busy =~ ^[0-9]+$ ]] || usage_error "--busy must be a whole number, 0 or more, not '$busy'"
busy=$((10#$busy))
[[ $cores =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ ]] ||
  usage_error "--cores must list cores and ranges such as 0,1 or 0-1,3, not '$cores'"
# The single cores of the list (0-1,3 gives 0 1 3), each once, for the busy loops.
busy_cores=()
all_cores="$(nproc --all)"
IFS=, read -ra parts <<<"$cores"
for part in "${parts[@]}"; do
  lo=$((10#${part%-*}))
  hi=$((10#${part#*-}))
  ((lo <= hi)) || usage_error "the range $part of --cores runs backwards"
  ((hi < all_cores)) || usage_error "--cores names core $hi; this machine has cores 0-$((all_cores - 1))"
  for ((c = lo; c <= hi; c++)); do
    [[ " ${busy_cores[*]} " == *" $c "* ]] || busy_cores+=("$c")
  done
done

need=(xvfb)
((wm)) && need+=(twm)
[ -n "$screenshot" ] && need+=(x11-apps imagemagick)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$root/scripts/setup.sh" >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Started straight from the script (not from a subshell), so that the script
# is the parent whose end the kernel reports.
owned=(setpriv --pdeathsig TERM)

# A display nobody else uses.
display=77
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
"${owned[@]}" taskset -c "$cores" Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
if ((wm)); then
  "${owned[@]}" twm >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
fi

# Both sides steer, drop and cast all match long; the match starts once the
# loader is done.
script="$work/match.keys"
for ((f = 200; f < frames; f += 24)); do
  case $(((f / 24) % 4)) in
    0) echo "$f-$((f + 5)) pad1:left pad2:right" ;;
    1) echo "$f-$((f + 5)) pad1:right pad2:left" ;;
    2) echo "$f-$((f + 9)) pad1:down pad2:down" ;;
    3) echo "$f-$((f + 1)) pad1:button3 pad2:button3" ;;
  esac
  (((f / 24) % 10 == 0)) && echo "$f-$((f + 3)) pad1:button8 pad2:button8"
done >"$script"

# The game's own files stay in a copy of the stand-in assets.
cp -r "$root/run/." "$work/game"
args=(--window --workdir "$work/game" --versus 0,3 "${cpu_sides[@]}" --frames "$frames" --input "$script")
((full_screen)) && args+=(--full-screen)
[ -n "$frame_times" ] && args+=(--frame-times)
if [ -n "$screenshot" ]; then
  # Near the end of the run, so the window has settled.
  # shellcheck disable=SC2016 # the arguments expand in the inner shell
  "${owned[@]}" bash -c 'sleep "$1"; xwd -root -silent | /usr/bin/convert xwd:- "png:$2"' _ \
    "$((frames * 17 / 1000 - 3))" "$screenshot" &
  pids+=($!)
fi

# Each loop on one core; they are ended with the rest at exit.
for core in "${busy_cores[@]}"; do
  for ((i = 0; i < busy; i++)); do
    "${owned[@]}" taskset -c "$core" sh -c 'while :; do :; done' &
    pids+=($!)
  done
done

# In the background and waited for, so that INT and TERM end the script at
# once rather than after the game; the game ends with the timer around it.
export SDL_AUDIODRIVER=dummy
"${owned[@]}" /usr/bin/time -f "cpu_user %U cpu_system %S wall %e peak_kb %M" -o "$work/time" \
  "${owned[@]}" taskset -c "$cores" "$root/build/kvorn-headless" "${args[@]}" >"$work/out" &
pids+=($!)
wait "$!" || true
grep "^frames" "$work/out" || true
[ -z "$frame_times" ] || grep "^frame_time" "$work/out" >"$frame_times" || true
read -r _ user _ system _ wall _ peak_kb <"$work/time"
awk -v u="$user" -v s="$system" -v w="$wall" -v c="$cores" -v k="$peak_kb" \
  'BEGIN { printf "cpu %.0f%% of one core (user %.2f s, system %.2f s, wall %.2f s, cores %s); peak resident %.0f MB\n", (u + s) / w * 100, u, s, w, c, k / 1024 }'
