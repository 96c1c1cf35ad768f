#!/usr/bin/env bash
# Sets everything up and runs every test: once in the normal build (GCC), once
# in the Clang build with AddressSanitizer and UndefinedBehaviorSanitizer, and
# the kit's tests once more under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" --sanitize
jobs="$(nproc 2>/dev/null || echo 2)"

echo "== tests"
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure

# The kit's few tests under ThreadSanitizer run beside the long sanitizer run
# and are shown after it.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
tsan_log="$(mktemp)"
trap 'rm -f "$tsan_log"' EXIT
ctest --test-dir "$root/build-tsan" -L kvorn_platform_tests -j 2 --output-on-failure >"$tsan_log" 2>&1 &
tsan=$!

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer (Clang)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
asan_status=0
ctest --test-dir "$root/build-sanitize" -j "$jobs" --output-on-failure || asan_status=$?

echo "== the kit's tests under ThreadSanitizer (Clang)"
tsan_status=0
wait "$tsan" || tsan_status=$?
cat "$tsan_log"
((asan_status == 0 && tsan_status == 0))
