#!/usr/bin/env bash
# Sets everything up and starts the game: the full edition, or the base
# edition with --base.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
program=kvorn
[ "${1:-}" = "--base" ] && program=kvorn-base
cd "$root/run"
exec "$root/build/$program"
