#!/usr/bin/env bash
# Sets up what playing needs (both editions and the stand-in assets, not the
# tests) and starts the game: the full edition, or the base edition with --base.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" --play
program=kvorn
[ "${1:-}" = "--base" ] && program=kvorn-base
cd "$root/run"
exec "$root/build/$program"
