#!/usr/bin/env bash
# Plays the game headless under AddressSanitizer + UndefinedBehaviorSanitizer for N simulated
# hours, then checks that nothing went wrong: no sanitizer report, a normal exit, and the
# game's bookkeeping held (coins conserved, every pet in one place; see the run report's
# "invariant_problems").
#
#   tools/soak.sh PETSHOP HOURS [OUT_DIR]     (make soak HOURS=N builds and runs it)
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PETSHOP HOURS [OUT_DIR]" >&2
  exit 2
fi
bin=$1
hours=$2
out=${3:-$(mktemp -d)}
mkdir -p "$out"
seconds=$(awk -v h="$hours" 'BEGIN { if (h + 0 <= 0) exit 1; printf "%.0f", h * 3600 }') || {
  echo "soak: HOURS must be a positive number, got '$hours'" >&2
  exit 2
}
rm -rf "$out/data"
log="$out/soak.log"
report="$out/soak.json"
echo "soak: $hours simulated hours ($seconds s) of autoplay under the sanitizers; log $log"
start=$(date +%s)
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$bin" --headless --autoplay --seconds "$seconds" --data-dir "$out/data" --report "$report" \
  >"$log" 2>&1 || status=$?
wall=$(( $(date +%s) - start ))
failed=0
if [ "$status" -ne 0 ]; then
  echo "soak: the game exited with status $status" >&2
  failed=1
fi
if grep -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log" >&2; then
  echo "soak: sanitizer report above (full log: $log)" >&2
  failed=1
fi
if [ ! -f "$report" ]; then
  echo "soak: no run report was written" >&2
  failed=1
elif ! grep -q '"invariant_problems": \[\]' "$report"; then
  echo "soak: the bookkeeping did not hold:" >&2
  sed -n '/"invariant_problems"/,/]/p' "$report" >&2
  failed=1
fi
echo "soak: $wall s of wall time"
[ -f "$report" ] && grep -E '"(sim_seconds|frames|balance|coins_earned|open_aviaries|pets_sold|buyers_served|autosaves|invariant_checks)"' "$report"
if [ "$failed" -ne 0 ]; then
  echo "soak: FAILED"
  exit 1
fi
echo "soak: passed"
